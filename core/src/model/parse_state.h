// What one parse of a log hands to the next parse of the same log. The
// scanner stores it as JSON text beside the file's offset and never looks
// inside; each adapter reads and updates only the fields it uses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore_core::adapters {

struct ParseState {
  std::string key;                           // the file's session key; empty until known
  std::optional<std::string> model;          // the model the log last named
  bool has_prompt = false;                   // the session's first prompt was taken
  std::optional<std::int64_t> history_start;  // first own record of a sub-agent log with copied history
  bool has_records = false;                  // a per-adapter marker
  std::optional<std::string> effort;         // the reasoning effort the log last named
  bool user_items = false;                   // Codex: the log writes its prompts as user response items
  // Claude Code: the names of tool calls whose result has not been read yet,
  // by call id, for a result that a later parse reads.
  std::map<std::string, std::string, std::less<>> tool_names;
  // Grok: the last read ended inside a streamed message, so the next one
  // reads the log again from its start.
  bool reread = false;

  // One compact JSON object with the first six members in field order:
  // {"key":"","model":null,"has_prompt":false,"history_start":null,"has_records":false,"effort":null}
  // followed by "user_items":true only when it is set, "tool_names" (an
  // object of texts) only when it holds a name and "reread":true only when
  // set, so every other state's text stays as it was.
  std::string to_json() const;

  // Reads an object (members in any order, "key" required, others optional,
  // unknown ones ignored, duplicates refused) or an array of one to six
  // fields in field order (`user_items`, `tool_names` and `reread` are read
  // only as members). Anything
  // but white space after the value, and a member of the wrong type, is an
  // error.
  static Result<ParseState> from_json(std::string_view text);

  friend bool operator==(const ParseState&, const ParseState&) = default;
};

}  // namespace lumivore_core::adapters
