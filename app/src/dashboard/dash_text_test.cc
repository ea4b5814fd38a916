/*
 * Checks the dashboard text helpers at their boundaries under the UtcTest fixture, which the
 * local-time expectations depend on.
 */
#include "dashboard/dash_text.h"

#include <gtest/gtest.h>
#include <time.h>

#include "format/numbers.h"
#include "dashboard/utc_test.h"

namespace lumivore::dashboard {
namespace {

// A shared fixture for every test in this file.
class DashText : public UtcTest {};

TEST_F(DashText, FormatAgo) {
  const std::int64_t now = 1'000'000'000;
  struct Case {
    std::int64_t age;
    const char* want;
  };
  // The cases sit on each threshold. 4,999 ms is still 刚刚 and 5,000 ms is the first seconds text.
  // An age of -10,000, a time ahead of now, also shows 刚刚.
  for (const Case& c : {Case{4'999, "刚刚"}, Case{5'000, "5 秒前"}, Case{59'999, "59 秒前"}, Case{60'000, "1 分钟前"},
                        Case{3'600'000, "1h 0m 前"}, Case{3'600'000 + 61 * 60'000, "2h 1m 前"}, Case{-10'000, "刚刚"}}) {
    EXPECT_EQ(format_ago(now - c.age, now), c.want) << c.age;
  }
}

TEST_F(DashText, FormatDurationShort) {
  struct Case {
    std::int64_t d;
    const char* want;
  };
  // Day and hour boundaries in seconds. -50 is clamped to zero and prints "0m".
  for (const Case& c : {Case{86'400, "1d 0h"}, Case{90'000, "1d 1h"}, Case{172'800, "2d"}, Case{3'599, "59m"},
                        Case{3'600, "1h 0m"}, Case{7'260, "2h 1m"}, Case{-50, "0m"}}) {
    EXPECT_EQ(format_duration_short(1'000'000 + c.d, 1'000'000), c.want) << c.d;
  }
}

TEST_F(DashText, ResetTimeText) {
  const std::int64_t now_s = 1778500140;  // 2026-05-11 11:49 UTC, a Monday
  QuotaRow row;
  row.resets_at = now_s + 10 * 3600;
  EXPECT_EQ(reset_time_text(row, now_s), "21:49 重置");
  row.resets_at = now_s + 30 * 3600;
  // 30 hours ahead is at least 86,400 s, so the weekday is added.
  EXPECT_EQ(reset_time_text(row, now_s), "周二 17:49 重置");
  row.resets_at = now_s - 1;
  EXPECT_EQ(reset_time_text(row, now_s), "已重置");
  // A reset exactly at now already counts as done.
  row.resets_at = now_s;
  EXPECT_EQ(reset_time_text(row, now_s), "已重置");
  row.note = "说明";
  EXPECT_EQ(reset_time_text(row, now_s), "已重置\n说明");
  // With no reset time, only the note remains, with no leading line feed.
  row.resets_at = 0;
  EXPECT_EQ(reset_time_text(row, now_s), "说明");
  row.note.reset();
  EXPECT_EQ(reset_time_text(row, now_s), "");
}

TEST_F(DashText, SharesAndPoints) {
  EXPECT_EQ(share_text(0), "0.0%");
  // Just below 10 still takes one decimal, which rounds up to 10.0%.
  EXPECT_EQ(share_text(9.96), "10.0%");
  EXPECT_EQ(share_text(10), "10%");
  EXPECT_EQ(share_text(12.5), "13%");
  EXPECT_EQ(quota_points_text(100.5), "101%");
  EXPECT_FALSE(quota_points_over(100.5));
  EXPECT_EQ(quota_points_text(100.6), "超出 1%");
  EXPECT_TRUE(quota_points_over(100.6));
  EXPECT_EQ(quota_points_text(142), "超出 42%");
  EXPECT_EQ(quota_points_text(12.4), "12%");
}

TEST_F(DashText, CallsAndRemaining) {
  EXPECT_EQ(calls_text(99'999), "99,999");
  EXPECT_EQ(calls_text(100'000), ui::format_count(100'000));
  // The figure rounds up to 20%, while the level uses 19.6 and stays Danger.
  EXPECT_EQ(remaining_text(19.6), "20%");
  EXPECT_EQ(remaining_level(19.6), Level::Danger);
  EXPECT_EQ(remaining_text(49.9), "50%");
  EXPECT_EQ(remaining_level(49.9), Level::Warning);
  EXPECT_EQ(remaining_level(50.0), Level::Normal);
  EXPECT_EQ(remaining_text(std::nullopt), "—");
  EXPECT_EQ(remaining_level(std::nullopt), Level::Muted);
}

TEST_F(DashText, WeekdayAndTimes) {
  EXPECT_EQ(weekday_name(1778500140000), "周一");
  // Six days on wraps to index 0 of the weekday table.
  EXPECT_EQ(weekday_name(1778500140000 + 6 * 86'400'000), "周日");
  EXPECT_EQ(local_time_text(1778500140000), "11:49");
}

}  // namespace
}  // namespace lumivore::dashboard
