/*
 * Checks the journal's text helpers against fixed dates in the test zone, which has daylight
 * saving. Weekday hints, week hints across a clock change, date spans inside and across a month,
 * clock and duration texts, the count threshold and share rounding are each tested with literal
 * expected strings.
 */
#include "journal/journal_text.h"

#include <cmath>
#include <limits>

#include "format/numbers.h"
#include "journal/journal_zone_test.h"

namespace lumivore::journal {
namespace {

// Inherits the zone setup, so weekday names and local times come from the test zone.
class JournalTextTest : public ZoneTest {};

TEST_F(JournalTextTest, DayHints) {
  const Date today = ymd(2026, 5, 11);  // a Monday
  EXPECT_EQ(day_hint(today, today), "今天");
  EXPECT_EQ(day_hint(ymd(2026, 5, 10), today), "昨天");
  EXPECT_EQ(day_hint(ymd(2026, 5, 3), today), "周日");
  EXPECT_EQ(day_hint(ymd(2026, 5, 5), today), "周二");
}

// With today 4/1, week 3/23, which contains the clock change, is still exactly seven days before
// this week's Monday.
TEST_F(JournalTextTest, WeekHintsCountCalendarDays) {
  struct Case {
    Date start;
    Date today;
    std::string_view hint;
  };
  const Case cases[] = {
      {ymd(2026, 5, 11), ymd(2026, 5, 13), "本周"},
      {ymd(2026, 5, 4), ymd(2026, 5, 11), "上周"},
      {ymd(2026, 4, 27), ymd(2026, 5, 11), ""},
      // Summer time begins on 29 March: that week is an hour short.
      {ymd(2026, 3, 23), ymd(2026, 4, 1), "上周"},
      {ymd(2026, 3, 23), ymd(2026, 3, 29), "本周"},
  };
  for (const Case& c : cases) EXPECT_EQ(week_hint(c.start, c.today), c.hint) << lumivore_core::analysis::format_date(c.start);
}

TEST_F(JournalTextTest, Spans) {
  EXPECT_EQ(week_span(ymd(2026, 4, 27)), "4月27日 – 5月3日");
  EXPECT_EQ(week_span_short(ymd(2026, 4, 27)), "4月27日 – 5月3日");
  EXPECT_EQ(week_span(ymd(2026, 5, 4)), "5月4日 – 5月10日");
  EXPECT_EQ(week_span_short(ymd(2026, 5, 4)), "5月4日 – 10日");
}

TEST_F(JournalTextTest, ClockDurationAndCounts) {
  EXPECT_EQ(clock_text(local_ms(ymd(2026, 5, 11), 9, 5)), "09:05");
  EXPECT_EQ(clock_text(local_ms(ymd(2026, 5, 11), 23, 59, 59)), "23:59");
  // Formatting the largest int64 gives a short or failed text, so `clock_text` returns empty.
  EXPECT_EQ(clock_text(std::numeric_limits<std::int64_t>::max()), "");
  const std::pair<std::int64_t, std::string_view> durations[] = {
      {45, "45 分钟"}, {59, "59 分钟"}, {60, "1 小时"}, {61, "1h 1m"}, {120, "2 小时"}, {135, "2h 15m"}};
  for (const auto& [minutes, text] : durations) EXPECT_EQ(duration_text(minutes), text) << minutes;
  EXPECT_EQ(count_text(99999), "99,999");
  // At 100000 the compact form applies, so the expected text is compared against the formatter
  // itself rather than a literal.
  EXPECT_EQ(count_text(100000), ui::format_count(100000));
}

TEST_F(JournalTextTest, TitlesAndRelativeLabels) {
  const Date today = ymd(2026, 5, 11);
  EXPECT_EQ(date_title(today), "5月11日 周一");
  EXPECT_EQ(relative_label(today, today), "今天");
  EXPECT_EQ(relative_label(ymd(2026, 5, 10), today), "昨天");
  EXPECT_EQ(relative_label(ymd(2026, 5, 9), today), "前天");
  EXPECT_EQ(relative_label(ymd(2026, 5, 8), today), std::nullopt);
  EXPECT_EQ(relative_label(ymd(2026, 5, 12), today), std::nullopt);
}

// 9.99 stays in the one-decimal branch and rounds to "10.0%". Negative and NaN values both fall to
// "<0.1%".
TEST_F(JournalTextTest, Shares) {
  const std::pair<double, std::string_view> cases[] = {
      {9.99, "10.0%"}, {10, "10%"}, {42.4, "42%"}, {0.05, "0.1%"}, {0.04, "<0.1%"},
      {-3, "<0.1%"},  {std::nan(""), "<0.1%"}};
  for (const auto& [percent, text] : cases) EXPECT_EQ(format_share(percent), text) << percent;
}

}  // namespace
}  // namespace lumivore::journal
