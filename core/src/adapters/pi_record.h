// The record parser of the pi family's session logs (pi, omp, PopAgent):
// one JSON record per line, mapped to session fields, messages and usage
// rows of the delta being built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/parse_state.h"
#include "model/agent.h"
#include "base/logjson.h"
#include "model/model.h"

namespace lumivore_core::adapters::pi {

// What one parse hands to every record. The record parser may change the
// state; it carries over to the next record and the next read of the log.
struct RecordCtx {
  model::FileDelta& delta;
  std::string_view agent_id;
  ParseState& state;
  bool subagent = false;
  model::Agent agent = model::Agent::Pi;
  // An earlier read of the log named a model: a model change gives the
  // session none, as in a read of the whole log.
  bool model_named = false;
};

// Adds what one record says to the delta and the state. Never fails: a
// member of the wrong type counts as absent, an unknown type adds nothing.
void record(RecordCtx& ctx, logjson::Value rec, std::uint64_t offset);

// A non-blank title, trimmed and clipped: the custom title when the source
// is "user", else the AI title.
void apply_title(model::FileDelta& delta, std::optional<std::string_view> title,
                 std::optional<std::string_view> source);

// Appends one usage row when the record has a time, `usage` is an object
// and its counts are not all zero. Without a model of its own the row takes
// the state's.
void usage_row(RecordCtx& ctx, std::string dedup_key, std::optional<std::int64_t> ts,
               std::optional<std::string_view> model, std::optional<logjson::Value> usage);

void push_meta(RecordCtx& ctx, std::optional<std::int64_t> ts, std::uint64_t offset, std::optional<std::string> name,
               std::string text, std::optional<std::string> detail);

// The part after the last "/" ("anthropic/claude-x" gives "claude-x").
std::string_view model_tail(std::string_view model);

}  // namespace lumivore_core::adapters::pi
