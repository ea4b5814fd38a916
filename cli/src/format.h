// Number, time and text formatting shared by the tool's output lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivore_cli {

// 999 -> "999", 1500 -> "1.5k", 1234567 -> "1.2M", 2500000000 -> "2.50B".
// Negative counts are always written in full.
std::string short_number(std::int64_t n);

// The local "%Y-%m-%d %H:%M" of an epoch-millisecond time; empty when the
// time lies outside the calendar's range.
std::string local_time(std::int64_t ms);

// One line of at most n characters: line feeds become blanks, and a longer
// text keeps its first n - 1 characters followed by "…". n = 0 gives "".
std::string clip_text(std::string_view text, std::size_t n);

// The text followed by blanks up to `width` characters (not bytes); a longer
// text is kept whole.
std::string pad_right(std::string_view text, std::size_t width);

// A duration in the largest unit in which it is at least 1 ("s", "ms", "µs",
// "ns"), the unit right behind the number. With `decimals` the number is
// rounded to that many (half up: 1.25s with one decimal is "1.3s"); without,
// it has as many as needed and no trailing zeros ("1.234567ms", "2s").
std::string elapsed_text(std::chrono::nanoseconds d, std::optional<int> decimals = std::nullopt);

// The text in double quotes with quotes, backslashes, line feeds, carriage
// returns, tabs and NUL escaped, and other control or invisible characters
// written as \u{hex}.
std::string debug_quoted(std::string_view text);

}  // namespace lumivore_cli
