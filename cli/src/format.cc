/*
 * Formats numbers, times, durations and text for the tool's output lines. Clipping and padding
 * count UTF-8 characters rather than bytes. Durations are written with integer digit arithmetic
 * and rounded half up. debug_quoted decodes each character so it can escape controls and the
 * characters listed in invisible().
 */
#include "format.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_cli {

std::string short_number(std::int64_t n) {
  char buf[48];
  // Any negative count takes this branch, so it is written in full.
  if (n < 1000) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  } else if (n < 1'000'000) {
    // The unit is chosen before %.1f rounds, so 999950 gives "1000.0k" rather than "1.0M".
    std::snprintf(buf, sizeof buf, "%.1fk", static_cast<double>(n) / 1e3);
  } else if (n < 1'000'000'000) {
    std::snprintf(buf, sizeof buf, "%.1fM", static_cast<double>(n) / 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.2fB", static_cast<double>(n) / 1e9);
  }
  return buf;
}

namespace {

// Characters shown as escapes rather than printed: controls, the line and
// paragraph separators, and the format characters (direction marks and
// isolates among them) that would print as nothing or reorder the line.
bool invisible(char32_t c) {
  // The ranges must stay sorted and must not overlap. The loop returns false at the first range
  // that starts after c.
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (const auto& [first, last] : kRanges) {
    if (c < first) return false;
    if (c <= last) return true;
  }
  return false;
}

}  // namespace

std::string local_time(std::int64_t ms) {
  const std::optional<lumivore_core::timefmt::LocalTime> t = lumivore_core::timefmt::local_time(ms);
  if (!t) return {};
  char buf[32];
  // The year comes from year_text and is put in front of "-MM-DD HH:MM".
  std::snprintf(buf, sizeof buf, "-%02d-%02d %02d:%02d", t->month, t->day, t->hour, t->minute);
  return lumivore_core::timefmt::year_text(t->year) + buf;
}

std::string clip_text(std::string_view text, std::size_t n) {
  std::string one_line(text);
  // Only '\n' is replaced, so a "\r\n" pair leaves its '\r' in the line.
  std::replace(one_line.begin(), one_line.end(), '\n', ' ');
  if (lumivore_core::utf8::count(one_line) <= n) return one_line;
  // Without this check, n - 1 would wrap around for n = 0.
  if (n == 0) return {};
  // Keeps n - 1 characters so that adding "…" gives exactly n. With n = 1 the result is only "…".
  one_line.resize(lumivore_core::utf8::prefix_bytes(one_line, n - 1));
  one_line += "…";
  return one_line;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t chars = lumivore_core::utf8::count(text);
  // Text that is already at or over the width is returned unchanged.
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

namespace {

// The integer part, then up to nine fraction digits taken from `fraction`
// (in units of 10 * `divisor`), rounded half up at the last digit kept.
std::string decimal(std::uint64_t integer, std::uint32_t fraction, std::uint32_t divisor,
                    std::optional<int> decimals, std::string_view unit) {
  char digits[9] = {'0', '0', '0', '0', '0', '0', '0', '0', '0'};
  const int limit = decimals ? std::clamp(*decimals, 0, 9) : 9;
  int pos = 0;
  // Produces digits from the most significant one down. For example, 1.25 s with one decimal
  // starts from fraction 250000000 and divisor 100000000: the digit is '2', and 50000000 is left
  // over with divisor 10000000.
  while (fraction > 0 && pos < limit) {
    digits[pos++] = static_cast<char>('0' + fraction / divisor);
    fraction %= divisor;
    divisor /= 10;
  }
  // The remainder is compared with half of the next unit. 50000000 >= 5 × 10000000, so the '2'
  // becomes '3' and the result is "1.3s".
  if (fraction > 0 && fraction >= divisor * 5) {
    bool carry = true;
    // The carry runs leftward through nines and can reach the integer. 999.96 ms with one decimal
    // makes the digit 9 become 0 and the integer 1000, giving "1000.0ms" in the same unit.
    for (int i = pos; carry && i > 0; --i) {
      if (digits[i - 1] < '9') {
        ++digits[i - 1];
        carry = false;
      } else {
        digits[i - 1] = '0';
      }
    }
    if (carry) ++integer;
  }
  // With `decimals`, the zeros the loop never filled are still shown. Without it, only the digits
  // produced are shown, so there are no trailing zeros.
  const int shown = decimals ? limit : pos;
  std::string out = std::to_string(integer);
  if (shown > 0) {
    out += '.';
    out.append(digits, static_cast<std::size_t>(shown));
  }
  out += unit;
  return out;
}

}  // namespace

std::string elapsed_text(std::chrono::nanoseconds d, std::optional<int> decimals) {
  // A negative duration counts as zero.
  const std::uint64_t total = d.count() > 0 ? static_cast<std::uint64_t>(d.count()) : 0;
  const std::uint64_t secs = total / 1'000'000'000;
  const auto nanos = static_cast<std::uint32_t>(total % 1'000'000'000);
  if (secs > 0) return decimal(secs, nanos, 100'000'000, decimals, "s");
  if (nanos >= 1'000'000) return decimal(nanos / 1'000'000, nanos % 1'000'000, 100'000, decimals, "ms");
  if (nanos >= 1'000) return decimal(nanos / 1'000, nanos % 1'000, 100, decimals, "µs");
  // Zero ends up here and gives "0ns", or "0.0ns" with one decimal.
  return decimal(nanos, 0, 1, decimals, "ns");
}

std::string debug_quoted(std::string_view text) {
  // lossy gives valid UTF-8, so every sequence is complete and its lead byte gives its length.
  const std::string valid = lumivore_core::utf8::lossy(text);
  std::string out = "\"";
  std::size_t i = 0;
  while (i < valid.size()) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (invisible(c)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          // Printable characters are copied as their original bytes.
          out.append(valid, i, len);
        }
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace lumivore_cli
