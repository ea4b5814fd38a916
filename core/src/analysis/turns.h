// Turn analysis: a session cut at its user prompts, each prompt measured
// with what followed it until the next one (replies, tool calls, model calls
// and the work of sub-agents). Reads the index only; nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index/reader.h"
#include "base/error.h"

namespace lumivore_core::turns {

// Fields in the order the turns document prints them.
struct Signals {
  std::int64_t duration_ms = 0;  // never negative
  std::size_t tool_calls = 0;
  std::size_t tool_errors = 0;
  std::vector<std::string> files_changed;  // first-seen order, no duplicates
  bool interrupted = false;
  std::size_t compactions = 0;
  std::size_t model_calls = 0;
  std::int64_t tokens = 0;         // input + output + cache writes + cache reads
  std::int64_t context_after = 0;  // input + cache of the turn's last call
  std::int64_t subagent_tokens = 0;
  double cost = 0;
  std::string reply_preview;  // the last reply, trimmed, at most 200 characters and "…"

  friend bool operator==(const Signals&, const Signals&) = default;
};

struct Turn {
  std::size_t n = 0;  // 1-based
  std::int64_t seq = 0;  // of the opening user message
  std::optional<std::int64_t> ts;
  std::string prompt;
  std::size_t prompt_chars = 0;
  std::size_t images = 0;  // occurrences of "[image]" in the prompt
  Signals signals;

  friend bool operator==(const Turn&, const Turn&) = default;
};

// The turns of a session from its messages (in seq order), its own model
// calls and its direct sub-agents' calls (each in time order). Messages
// before the first user message belong to no turn.
std::vector<Turn> turns(std::span<const model::Message> messages, std::span<const index::UsageCall> calls,
                        std::span<const index::UsageCall> subagent_calls);

// Reads the session's messages and calls and those of its direct sub-agents
// and returns their turns; the first failing query's error is returned as is.
Result<std::vector<Turn>> load(index::Reader& db, std::string_view session_key);

// The paths one tool call writes: none unless the (case-insensitive) name is
// a file-changing tool. The input is the detail when present, else the text.
std::vector<std::string> changed_files(const model::Message& tool_call);

}  // namespace lumivore_core::turns
