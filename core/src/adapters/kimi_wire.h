// Kimi Code's wire records: each agent of a session writes an event log,
// agents/<agent id>/wire.jsonl, one JSON object per line. The decoder turns
// the events into the session's messages and usage rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/logjson.h"
#include "model/model.h"
#include "model/parse_state.h"

namespace lumivore_core::adapters::kimi {

// What one parse of one wire log hands to the decoder for every line. The
// references must outlive it; the model, effort, prompt flag and the names
// of calls waiting for their result are the parse state's, so they carry
// over to the next incremental parse.
struct RecordCtx {
  model::FileDelta& delta;
  std::vector<model::MsgRow>& messages;
  std::vector<model::UsageRow>& usage;
  std::optional<std::string>& model;
  bool& has_prompt;
  std::optional<std::string>& effort;
  ParseState& state;
  std::string session_id;
  std::string agent_id;
  logjson::LineParser parser;
};

// Adds what one line says to the context's delta. Never fails: a line that
// is not a JSON object, an unknown record type and members of the wrong
// type change nothing.
void decode_wire_record(RecordCtx& ctx, std::string_view line, std::uint64_t offset);

// A usage row from a wire "usage" object: inputOther, output,
// inputCacheCreation (the 5-minute column) and inputCacheRead; a count that
// is missing or not an integer within int64 is 0, and so is every count
// of a missing object. The effort stays empty.
model::UsageRow usage_row(std::string key, std::int64_t ts, std::string model, std::optional<logjson::Value> usage);

}  // namespace lumivore_core::adapters::kimi
