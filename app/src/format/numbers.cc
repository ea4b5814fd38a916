/*
 * Each formatter picks a unit or precision from thresholds on the value and renders digits through
 * the local fixed, which spells NaN and infinities itself. It then trims zeros or appends a unit.
 * round_saturating guards the places that turn doubles into integers.
 */
#include "format/numbers.h"

#include <cmath>
#include <limits>

#include "analysis/numbers.h"

namespace lumivore::ui {
namespace {

namespace analysis = lumivore_core::analysis;

// analysis::fixed with the spellings of non-numbers that the views use.
std::string fixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return analysis::fixed(value, decimals);
}

}  // namespace

std::int64_t round_saturating(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // 2^63 is exact as a double; everything at or beyond it saturates.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::string format_count(std::int64_t n) { return analysis::compact_count(n); }

std::string format_count_trimmed(std::int64_t n) {
  std::string text = format_count(n);
  const std::size_t space = text.find(' ');
  if (space == std::string::npos) return text;
  std::string number = text.substr(0, space);
  // Zeros are stripped only after a decimal point, so "1234 万" keeps its digits. "1.00 万" becomes
  // "1", and "万" is then joined without the space.
  if (number.find('.') != std::string::npos) {
    while (number.ends_with('0')) number.pop_back();
    while (number.ends_with('.')) number.pop_back();
  }
  return number + text.substr(space + 1);
}

std::string format_count_approx(std::int64_t n) {
  double v = static_cast<double>(n);
  std::string_view unit;
  // Each threshold is where two-digit rounding in the smaller unit would reach 10000. 9,950
  // without a unit would round to 10000, so it becomes "1.0 万". 99,500,000 in 万 would be 10000 万,
  // so it becomes 亿.
  if (n >= 99'500'000) {
    v /= 1e8;
    unit = " 亿";
  } else if (n >= 9'950) {
    v /= 1e4;
    unit = " 万";
  }
  // Rounded in floating point: v stays far below the integer limits.
  std::string text;
  // A v of 9.95 or more keeps two significant digits. For 1234, floor(log10) is 3, so p is 100,
  // and round(12.34) × 100 gives 1200. Smaller values show one decimal instead.
  if (v >= 9.95) {
    const double p = std::pow(10.0, std::floor(std::log10(v)) - 1);
    text = fixed(p * std::round(v / p), 0);
  } else {
    text = fixed(v, 1);
  }
  text += unit;
  return text;
}

std::string trim_two_decimals(double value) {
  std::string text = fixed(value, 2);
  if (text.find('.') == std::string::npos) return text;
  while (text.ends_with('0')) text.pop_back();
  while (text.ends_with('.')) text.pop_back();
  return text;
}

std::string format_compact_number(double x) {
  if (x >= 1e8) return trim_two_decimals(x / 1e8) + " 亿";
  if (x >= 1e4) return trim_two_decimals(x / 1e4) + " 万";
  return fixed(x, 0);
}

std::string format_usd(double x) {
  // The cut-offs 0.9995 and 999.995 sit at the halfway points where the finer form would round up
  // into the next one, so 0.9995 prints as "$1.00" and 999.995 as "$1,000".
  if (x <= 0) return "$0";
  if (x >= 999.995) return "$" + format_thousands(round_saturating(x));
  if (x >= 0.9995) return "$" + fixed(x, 2);
  return "$" + fixed(x, 3);
}

std::string format_thousands(std::int64_t n) { return analysis::grouped(n); }

std::pair<std::string, std::optional<std::string>> split_unit(std::string_view text) {
  const std::size_t space = text.rfind(' ');
  if (space != std::string_view::npos) {
    const std::string_view tail = text.substr(space + 1);
    const bool has_digit = tail.find_first_of("0123456789") != std::string_view::npos;
    if (!tail.empty() && !has_digit) return {std::string(text.substr(0, space)), std::string(tail)};
  }
  return {std::string(text), std::nullopt};
}

std::string format_change(double current, double previous) {
  if (previous > 0 && current != 0) {
    const double pct = (current - previous) / previous * 100;
    const std::string arrow = pct < 0 ? "▼" : "▲";
    const double d = std::abs(pct);
    if (d < 99.95) return arrow + fixed(d, 1) + "%";
    if (d < 999.5) return arrow + fixed(d, 0) + "%";
    // From 999.5% up, the change is shown as a multiple of the previous value. 200 against 10 is
    // +1900%, and 1900 / 100 + 1 gives "▲20×".
    return arrow + std::to_string(round_saturating(pct / 100 + 1)) + "×";
  }
  if (previous > 0) return "—";
  return current != 0 ? "新" : "—";
}

}  // namespace lumivore::ui
