// The Claude Code adapter. Claude Code writes one JSON Lines log per session
// (projects/<project>/<session>.jsonl) and one per sub-agent run
// (projects/<project>/<session>/subagents/<agent>.jsonl).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "adapters/adapter.h"
#include "base/logjson.h"

namespace lumivore_core::adapters::claude {

class Claude final : public Adapter {
 public:
  // The projects directory below CLAUDE_CONFIG_DIR, else below ~/.claude.
  Claude();

  model::Agent agent() const override { return model::Agent::Claude; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return {projects_}; }

 private:
  std::filesystem::path projects_;
};

// The record reader of one parse call: fills `delta` and `state` from the
// log's lines, one call per line. Both must outlive it. The names of calls
// still waiting for their result travel in the state, so a result that a
// later parse reads is named as in a parse of the whole log.
class RecordReader {
 public:
  RecordReader(model::FileDelta& delta, ParseState& state, bool main_log)
      : delta_(delta), state_(state), main_log_(main_log) {}

  // Never fails: a line that is not one JSON object, an unknown record type
  // and members of the wrong type are passed over.
  void read_line(std::string_view line, std::uint64_t offset);

 private:
  struct Record;
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  void session_fields(const Record& r);
  void user(const Record& r);
  void user_text(const Record& r, std::string_view text, bool meta);
  void assistant(const Record& r);
  void usage(const Record& r, logjson::Value message, logjson::Value usage, std::string_view model);
  void assistant_block(const Record& r, logjson::Value block);
  void add(const Record& r, model::MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
           std::optional<std::string> detail = std::nullopt, bool is_error = false);

  model::FileDelta& delta_;
  ParseState& state_;
  const bool main_log_;
  logjson::LineParser parser_;
  // Position in the delta's usage rows of each dedup key read in this call.
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> usage_at_;
};

}  // namespace lumivore_core::adapters::claude
