// Counts, amounts and changes as the views show them: 万 (10^4) and 亿
// (10^8) units, "$" amounts and "▲"/"▼" change texts. Pure functions that
// never fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lumivore::ui {

// About three significant digits: "9999", "1.23 万", "12.3 万", "1234 万",
// "1.23 亿".
std::string format_count(std::int64_t n);
// `format_count` without the space or trailing zeros: "1.2万", "1万".
std::string format_count_trimmed(std::int64_t n);
// Two significant digits for estimates: "5.0", "1200", "1.0 万", "12 万".
std::string format_count_approx(std::int64_t n);
// Axis labels: up to two decimals before " 万" or " 亿", else no decimals.
std::string format_compact_number(double x);
// "$0", "$0.123", "$12.50", "$1,235".
std::string format_usd(double dollars);
// "-1,234,567".
std::string format_thousands(std::int64_t n);
// "12 万" -> ("12", "万"); a tail after the last space that holds a digit, or
// is empty, is no unit.
std::pair<std::string, std::optional<std::string>> split_unit(std::string_view text);
// "▲10.0%", "▼10.0%", "▲250%", "▲20×", "新" or "—".
std::string format_change(double current, double previous);

// The value with two decimals, then trailing "0"s and "."s removed:
// 12.5 -> "12.5", 3.0 -> "3", 1.239 -> "1.24".
std::string trim_two_decimals(double value);

// The integer nearest to x, halves away from zero, saturating at the ends of
// the range; NaN gives 0.
std::int64_t round_saturating(double x);

}  // namespace lumivore::ui
