/*
 * Formats numbers for the Chinese analysis texts. fixed rounds with printf, compact_count scales
 * large counts to 万 or 亿 and picks decimals through fixed, and grouped inserts a comma every three
 * digits.
 */
#include "analysis/numbers.h"

#include <cstdio>

namespace lumivore_core::analysis {

std::string fixed(double value, int decimals) {
  char buf[64];
  // "%.*f" takes the number of decimals from an argument and rounds to the nearest: 0.666 with 0
  // decimals gives "1".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string compact_count(std::int64_t n) {
  if (n < 10000) return std::to_string(n);
  // At 99,995,000 and above, dividing by 1e4 would round to 10000 万 at 0 decimals, so 亿 takes
  // over. 99,994,999 gives 9999.4999 and "9999 万".
  const bool yi = n >= 99995000;
  const double v = static_cast<double>(n) / (yi ? 1e8 : 1e4);
  // Cutoffs at 9.995 and 99.95 apply the rounding before choosing decimals: 99,950 gives 9.995 and
  // "10.0 万", not "10.00 万".
  const int decimals = v >= 99.95 ? 0 : v >= 9.995 ? 1 : 2;
  return fixed(v, decimals) + (yi ? " 亿" : " 万");
}

std::string grouped(std::int64_t n) {
  const std::string digits = std::to_string(n);
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  std::string out = digits.substr(0, sign);
  const std::size_t len = digits.size() - sign;
  for (std::size_t i = 0; i < len; ++i) {
    // A comma goes before each digit that has a multiple of three digits after it. For 1234567 (7
    // digits) that is before index 1 and index 4.
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[sign + i];
  }
  return out;
}

}  // namespace lumivore_core::analysis
