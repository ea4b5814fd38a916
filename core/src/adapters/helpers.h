// Small helpers shared by the adapters' record parsers and discoveries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/file_ref.h"
#include "model/agent.h"
#include "base/logjson.h"
#include "model/model.h"
#include "model/parse_state.h"

namespace lumivore_core::adapters {

// Clip limits of the adapters' texts, in characters.
inline constexpr std::size_t kTitleChars = 200;     // titles, session names, first prompts
inline constexpr std::size_t kTextChars = 16000;    // user and assistant texts
inline constexpr std::size_t kThinkingChars = 6000;
inline constexpr std::size_t kToolChars = 800;      // tool inputs and results, meta and error texts
inline constexpr std::size_t kSummaryChars = 160;   // one-line tool summaries

// True when nothing but Unicode white space is left after trimming.
bool blank(std::string_view text);

// The entries of `dir` in the order the file system lists them; none when
// it cannot be listed, and a listing that fails midway ends there.
std::vector<std::filesystem::directory_entry> dir_entries(const std::filesystem::path& dir);

// Appends one message of a source line.
void add_message(std::vector<model::MsgRow>& out, std::optional<std::int64_t> ts, std::int64_t offset,
                 model::MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
                 std::optional<std::string> detail = std::nullopt, bool is_error = false);

// The first line of the trimmed text (a CR before the LF dropped), clipped
// to n characters.
std::string first_line(std::string_view text, std::size_t n);

// The plain text of a message's content value: a text as it is; the texts
// of a list of content blocks joined by line feeds, an image block as
// "[image]"; null as the empty text; anything else as compact JSON.
std::string content_text(logjson::Value content);

// A one-line summary of at most 160 characters of a tool call's input: the
// first useful member of an object ("command", "file_path", ...), else its
// first text member, else the value as compact JSON.
std::string input_summary(logjson::Value input);

// The value as JSON with two-space indentation, clipped to n characters.
// Stops writing once the clip is decided, so a huge tool input costs no
// more than its first lines.
std::string pretty_clip(logjson::Value value, std::size_t n);

// Every regular file with the extension exactly "jsonl" below `root`, in the
// order the file system lists them. Links below the root are not followed;
// unreadable entries, files dated before the epoch and a missing root give
// nothing.
std::vector<FileRef> jsonl_files(const std::filesystem::path& root, model::Agent agent);

// Whole milliseconds since the epoch; 0 before the epoch.
std::int64_t file_mtime_ms(std::filesystem::file_time_type mtime);

// Appends a message of a log line starting at `offset`.
void push_message(model::FileDelta& delta, std::optional<std::int64_t> ts, std::uint64_t offset, model::MsgKind kind,
                  std::string text, std::optional<std::string> name = std::nullopt,
                  std::optional<std::string> detail = std::nullopt, bool is_error = false);

// Widens the session's span [created_at, updated_at] to hold `ts`; no time
// changes nothing.
void widen(model::FileDelta& delta, std::optional<std::int64_t> ts);

// The latest time a log may name, 9999-12-31T23:59:59.999Z: a later one is
// read as absent, so one corrupt record cannot pin its session above all.
inline constexpr std::int64_t kLastMs = 253'402'300'799'999;

// `ms` when it lies at or before kLastMs; none otherwise.
inline std::optional<std::int64_t> log_time(std::optional<std::int64_t> ms) {
  if (!ms || *ms > kLastMs) return std::nullopt;
  return ms;
}

// Epoch seconds as a log time in ms; none when out of range.
inline std::optional<std::int64_t> log_time_of_seconds(std::optional<std::int64_t> seconds) {
  if (!seconds || *seconds > kLastMs / 1000) return std::nullopt;
  if (*seconds < INT64_MIN / 1000) return std::nullopt;
  return *seconds * 1000;
}

// No call comes near this many tokens: a count above it, or below 0, is a
// damaged record's.
inline constexpr std::int64_t kMaxTokens = 1'000'000'000'000;

// Each usage row's counts outside 0..kMaxTokens read as absent (0); each
// row holding one counts as a damaged line.
void drop_absurd_counts(model::FileDelta& delta);

// The line as one JSON value; a line that is not one counts as damaged
// (a line of white space alone does not).
std::optional<logjson::Value> read_record(logjson::LineParser& parser, std::string_view line,
                                          model::FileDelta& delta);

// Remembers the name of the tool call `id` until its result is read; a
// later call with the same id renames it.
void remember_tool(ParseState& state, std::string_view id, const std::string& name);

// The name of the call whose result this is, forgotten once taken (a call
// has one result); none for an unknown id.
std::optional<std::string> take_tool_name(ParseState& state, std::string_view id);

// a + b, held at the int64 range: token counts come from logs and may be
// anything.
inline std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
  return out;
}

// The input tokens without the cached ones, for logs that count those
// inside the input: never below 0, and saturating like saturating_add.
inline std::int64_t uncached(std::int64_t input, std::int64_t cached) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(input, cached, &out)) return cached < 0 ? INT64_MAX : 0;
  return out > 0 ? out : 0;
}

// A store-kept session's virtual path "{db}#{id}" split at its last "#"
// (invalid UTF-8 replaced); none without a "#".
std::optional<std::pair<std::string, std::string>> split_store_path(std::string_view path);

// The instant of an RFC 3339 date-time text with offset; none for any other
// value.
std::optional<std::int64_t> rfc3339_ms(logjson::Value value);

}  // namespace lumivore_core::adapters
