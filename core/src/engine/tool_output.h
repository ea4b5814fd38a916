// What the engines share for reading their tools' output and shaping their
// errors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/call.h"
#include "engine/engine.h"
#include "base/error.h"
#include "base/json.h"

namespace lumivore_core::engine::detail {

// The lines of a text: a line feed ends a line and a carriage return just
// before it is dropped; a last line without a line feed counts too.
std::vector<std::string_view> lines(std::string_view text);

// The value at `path` (member names, outermost first), or null when a step
// is missing or not an object.
const json::Json* at(const json::Json& value, std::initializer_list<std::string_view> path);
// The string at `path`, or none.
std::optional<std::string> string_at(const json::Json& value, std::initializer_list<std::string_view> path);
// The integer at `path`; 0 when missing, not an integer or beyond int64.
std::int64_t count_at(const json::Json& value, std::initializer_list<std::string_view> path);
// The counts at `paths` added up, held at the int64 range: a tool may print
// any number.
std::int64_t count_sum(const json::Json& value,
                       std::initializer_list<std::initializer_list<std::string_view>> paths);
// The first member name of the object at `path` when it is a non-empty
// object, in document order.
std::optional<std::string> first_member(const json::Json& value, std::initializer_list<std::string_view> path);

// The exit-detail rule: when the tool printed nothing on standard output,
// `error` becomes "{outermost}（退出码 Some(n)|None）{first non-blank stderr line}".
Error with_exit_detail(Error error, const CallOutput& output);

// The largest single argument Linux accepts (MAX_ARG_STRLEN, terminating
// NUL included).
inline constexpr std::size_t kMaxArgBytes = 128 * 1024;
// Whether Linux starts a program with `arg` as one of its arguments.
inline bool fits_argument(std::string_view arg) { return arg.size() + 1 <= kMaxArgBytes; }
// The system prompt, two line feeds and the redacted prompt, for the tools
// that take both in one argument.
std::string prompt_argument(std::string_view system, std::string_view prompt);

// Tokens a run used, for the tools that leave them in their own logs.
struct TokenCounts {
  std::int64_t input = 0;
  std::int64_t output = 0;
};

// A streamed answer's reply: its parts joined by a blank line.
Reply joined_reply(std::span<const std::string> parts, std::string_view model, std::int64_t input_tokens,
                   std::int64_t output_tokens, double secs);

}  // namespace lumivore_core::engine::detail
