// The Codex adapter. Codex writes one JSON Lines log per session below
// $CODEX_HOME/sessions (sessions/YYYY/MM/DD/rollout-*.jsonl) and moves older
// ones to $CODEX_HOME/archived_sessions. The first record names the session;
// later records carry the model in force, per-call token usage and the
// account's rate-limit windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/adapter.h"
#include "adapters/codex_prompt.h"
#include "base/logjson.h"

namespace lumivore_core::adapters::codex {

class Codex final : public Adapter {
 public:
  // The directory named by CODEX_HOME, else ~/.codex.
  Codex();

  model::Agent agent() const override { return model::Agent::Codex; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  // "sessions" and "archived_sessions" below the Codex home, in this order.
  std::vector<std::filesystem::path> roots() const override;

 private:
  std::filesystem::path home_;
};

// The record reader of one parse call: fills `delta` and `state` from the
// log's lines, one call per line, then `finish` completes the delta. Both
// must outlive it.
//
// Usage comes from two kinds of record. Older logs have only token-count
// events; newer ones also write one usage record per model call, and from
// the first of those on the token-count rows would count the same calls
// again. So token-count rows are held back until `finish`, which keeps only
// those earlier than the call's first usage record, and once the state has
// seen one no more are made.
class RecordReader {
 public:
  RecordReader(model::FileDelta& delta, ParseState& state) : delta_(delta), state_(state) {}

  // Never fails: a line that is not one JSON object, an unknown record type
  // and members of the wrong type are passed over.
  void read_line(std::string_view line, std::uint64_t offset);

  // Adds the held-back usage rows and sets the delta's key from the state.
  void finish();

 private:
  struct Record;

  void session_meta(const Record& r);
  void turn_context(const Record& r);
  void usage_record(const Record& r);
  void token_count(const Record& r);
  void quota(const Record& r, std::optional<logjson::Value> limits);
  void response_item(const Record& r);
  void message(const Record& r);
  void user_message(const Record& r);
  // A user's text: a prompt when it holds a request, else a meta message.
  void prompt(const Record& r, std::string_view body);
  void add(const Record& r, model::MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
           std::optional<std::string> detail = std::nullopt);

  model::FileDelta& delta_;
  ParseState& state_;
  logjson::LineParser parser_;
  // For JSON texts inside a record (tool arguments and outputs), whose
  // values must not replace the record's own.
  logjson::LineParser inner_;
  // The time of the call's first usage record.
  std::optional<std::int64_t> cutoff_;
  // Token-count rows, held back until `finish`.
  std::vector<model::UsageRow> pending_;
};

}  // namespace lumivore_core::adapters::codex
