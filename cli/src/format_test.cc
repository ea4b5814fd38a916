/*
 * Table tests for the formatting helpers. They check unit edges where rounding keeps the smaller
 * unit, local time in two zones and out of range, widths that count characters rather than bytes,
 * rounding half up with carries, and which characters debug_quoted escapes.
 */
#include "format.h"

#include <gtest/gtest.h>

#include <climits>

#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using std::chrono::nanoseconds;

TEST(ShortNumberTest, Units) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "0"},
      {999, "999"},
      {-5000, "-5000"},
      {1000, "1.0k"},
      {1500, "1.5k"},
      {999950, "1000.0k"},
      {999999, "1000.0k"},
      {1000000, "1.0M"},
      {1234567, "1.2M"},
      {999999999, "1000.0M"},
      {1000000000, "1.00B"},
      {2500000000, "2.50B"},
      {INT64_MAX, "9223372036.85B"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(short_number(n), text) << n;
}

TEST(LocalTimeTest, FormatsInTheLocalZone) {
  // ScopedEnv restores TZ afterwards; tzset runs after each change so local_time sees the new
  // zone.
  lumivore_core::testing::ScopedEnv env;
  env.set("TZ", "UTC");
  tzset();
  EXPECT_EQ(local_time(0), "1970-01-01 00:00");
  // -1 ms falls in the minute before the epoch, not in the epoch's own minute.
  EXPECT_EQ(local_time(-1), "1969-12-31 23:59");
  EXPECT_EQ(local_time(1735758245678), "2025-01-01 19:04");
  EXPECT_EQ(local_time(59'999), "1970-01-01 00:00");
  // Both ends of int64 fall outside the calendar and give "".
  EXPECT_EQ(local_time(INT64_MAX), "");
  EXPECT_EQ(local_time(INT64_MIN), "");
  env.set("TZ", "Asia/Shanghai");
  tzset();
  // The same moment shows 8 hours later, on the next day.
  EXPECT_EQ(local_time(1735758245678), "2025-01-02 03:04");
  env.unset("TZ");
  tzset();
}

TEST(ClipTextTest, OneLineByCharacters) {
  EXPECT_EQ(clip_text("abcde", 5), "abcde");
  EXPECT_EQ(clip_text("abcdef", 5), "abcd…");
  EXPECT_EQ(clip_text("a\nb", 10), "a b");
  // The '\r' of "\r\n" is kept; only the line feed becomes a blank.
  EXPECT_EQ(clip_text("a\r\nb", 10), "a\r b");
  // Six characters clipped to 4 keep three of them plus "…".
  EXPECT_EQ(clip_text("中文字符测试", 4), "中文字…");
  EXPECT_EQ(clip_text("中文", 2), "中文");
  EXPECT_EQ(clip_text("abc", 1), "…");
}

// Widths count characters, and padding never cuts.
TEST(PadRightTest, CountsCharactersAndNeverCuts) {
  EXPECT_EQ(pad_right("ab", 4), "ab  ");
  EXPECT_EQ(pad_right("中文", 4), "中文  ");
  EXPECT_EQ(pad_right("abcdef", 4), "abcdef");
  EXPECT_EQ(pad_right("", 2), "  ");
}

TEST(ElapsedTextTest, LargestUnitAndDecimals) {
  struct Case {
    std::int64_t ns;
    std::optional<int> decimals;
    std::string text;
  };
  const Case cases[] = {
      {1'234'000'000, 1, "1.2s"},
      {1'250'000'000, 1, "1.3s"},
      {350'000'000, 1, "350.0ms"},
      {12'400'000, 0, "12ms"},
      {12'500'000, 0, "13ms"},
      {1'234'567, std::nullopt, "1.234567ms"},
      {2'000'000'000, std::nullopt, "2s"},
      {999'960'000, 1, "1000.0ms"},
      {59'999'000'000, 1, "60.0s"},
      {1'500, std::nullopt, "1.5µs"},
      {999, 1, "999.0ns"},
      {0, 1, "0.0ns"},
      {0, std::nullopt, "0ns"},
  };
  for (const Case& c : cases) EXPECT_EQ(elapsed_text(nanoseconds(c.ns), c.decimals), c.text) << c.ns;
}

TEST(DebugQuoted, EscapesQuotesBackslashesAndControls) {
  const struct {
    std::string_view text;
    const char* expected;
  } cases[] = {
      {"2", "\"2\""},
      {"a \"b\" \\ c", "\"a \\\"b\\\" \\\\ c\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string_view("a\0b", 3), "\"a\\0b\""},
      {"\x1b[0m\x7f", "\"\\u{1b}[0m\\u{7f}\""},
      {"zero\u200bwidth", "\"zero\\u{200b}width\""},
      {"\u2067rtl\u2069", "\"\\u{2067}rtl\\u{2069}\""},
      {"中文 'ok' é", "\"中文 'ok' é\""},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_quoted(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace lumivore_cli
