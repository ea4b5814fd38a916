/*
 * Sets TZ and pins the clock for each test, then checks each label against known wall times.
 * Shanghai gives a fixed eight-hour offset and New York covers both clock changes; further tests
 * cover the ends of the calendar range and the pinning and advancing of the clock itself.
 */
#include "format/time_labels.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "base/timefmt.h"
#include "format/clock.h"
#include "testing/temp_env.h"

namespace lumivore::ui {
namespace {

using lumivore_core::testing::ScopedEnv;

// Epoch ms of a UTC wall time.
std::int64_t utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  // Uses zone-free arithmetic from days_from_civil, so the result is the instant at which UTC
  // shows that wall time. Shanghai reads eight hours later.
  return (lumivore_core::timefmt::days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000;
}

class TimeLabels : public ::testing::Test {
 protected:
  // tzset makes the C library reread TZ after it is set. The destructor resets the ScopedEnv and
  // calls tzset again for the same reason.
  void zone(const char* tz) {
    env_.emplace().set("TZ", tz);
    ::tzset();
  }
  ~TimeLabels() override {
    env_.reset();
    ::tzset();
  }
  std::optional<ScopedEnv> env_;
};

TEST_F(TimeLabels, RelativeInShanghai) {
  zone("Asia/Shanghai");  // UTC+8 all year
  // 2026-05-11 11:49 local.
  const std::int64_t now = utc(2026, 5, 11, 3, 49);
  const PinnedClock clock(now);
  // With now at 11:49 local on the 11th, 16:00 UTC on the 10th is local midnight, so it reads "今天
  // 00:00" and the minute before reads "昨天". Times ahead skip the minutes forms, except 500 ms
  // ahead, which truncates to 0 s.
  const struct {
    std::int64_t t;
    const char* want;
  } cases[] = {
      {now, "刚刚"},
      {now - 59'000, "刚刚"},
      {now - 59'999, "刚刚"},
      {now - 60'000, "1 分钟前"},
      {now - 3'599'000, "59 分钟前"},
      {now - 3'600'000, "今天 10:49"},
      {now + 5 * 60'000, "今天 11:54"},
      {now + 500, "刚刚"},
      {utc(2026, 5, 10, 15, 59), "昨天 23:59"},
      {utc(2026, 5, 10, 16, 0), "今天 00:00"},
      {utc(2026, 5, 9, 15, 59), "05-09 23:59"},
      {utc(2026, 5, 12, 16, 0), "05-13 00:00"},
      {utc(2025, 12, 31, 4, 0), "2025-12-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_relative_time(c.t), c.want) << c.t;
}

TEST_F(TimeLabels, RelativeAcrossMidnightAndNewYear) {
  zone("Asia/Shanghai");
  {
    // 00:30 on the 11th: the minutes rule comes before the dates.
    const PinnedClock clock(utc(2026, 5, 10, 16, 30));
    EXPECT_EQ(format_relative_time(utc(2026, 5, 10, 15, 59)), "31 分钟前");
    // 91 minutes back is past the hour, so the day rule applies and gives "昨天".
    EXPECT_EQ(format_relative_time(utc(2026, 5, 10, 14, 59)), "昨天 22:59");
  }
  {
    const PinnedClock clock(utc(2026, 1, 2, 4, 0));  // 2 January
    // 16:00 UTC on the 30th is local midnight of the 31st in the previous year, so only the date
    // with its year is shown.
    EXPECT_EQ(format_relative_time(utc(2025, 12, 30, 16, 0)), "2025-12-31");
    EXPECT_EQ(format_relative_time(utc(2026, 1, 1, 4, 0)), "昨天 12:00");
  }
}

TEST_F(TimeLabels, FixedForms) {
  zone("Asia/Shanghai");
  const std::int64_t t = utc(2026, 5, 11, 3, 49, 7) + 250;
  EXPECT_EQ(format_month_day_time(t), "5月11日 11:49");
  EXPECT_EQ(format_month_day_seconds(t), "5月11日 11:49:07");
  EXPECT_EQ(format_datetime(t), "2026-05-11 11:49:07");
  // Floor division: one millisecond before the epoch is in its last second.
  EXPECT_EQ(format_datetime(-1), "1970-01-01 07:59:59");
  EXPECT_EQ(format_datetime(utc(12026, 1, 1, 0, 0)), "+12026-01-01 08:00:00");
}

TEST_F(TimeLabels, RelativeDayLabel) {
  zone("Asia/Shanghai");
  const PinnedClock clock(utc(2026, 5, 11, 3, 49));  // 11:49 local
  const struct {
    std::int64_t t;
    const char* want;
  } cases[] = {
      {utc(2026, 5, 10, 16, 0), "今天"},     // 00:00 local
      {utc(2026, 5, 10, 15, 59), "昨天"},    // 23:59 the day before
      {utc(2026, 5, 9, 3, 0), "前天"},
      {utc(2026, 5, 8, 3, 0), "5/8"},
      {utc(2026, 5, 11, 16, 0), "5/12"},     // tomorrow
      {utc(2026, 3, 4, 20, 0), "3/5"},
      {utc(1969, 12, 31, 15, 59, 59) + 999, "12/31"},
      {-1, "1/1"},                           // floor division: 07:59:59.999 local on 1970-01-01
      {std::numeric_limits<std::int64_t>::max(), ""},
  };
  // Days ahead fall to M/D, and -1 ms is already the 1st of January locally. int64 max is outside
  // the calendar and gives an empty text.
  for (const auto& c : cases) EXPECT_EQ(relative_day_label(c.t), c.want) << c.t;
}

TEST_F(TimeLabels, OutsideTheCalendarIsEmpty) {
  zone("Asia/Shanghai");
  const PinnedClock clock(utc(2026, 5, 11, 3, 49));
  for (const std::int64_t t : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                               utc(262143, 1, 1, 0, 0), utc(-262144, 12, 31, 0, 0)}) {
    EXPECT_EQ(format_relative_time(t), "") << t;
    EXPECT_EQ(format_month_day_time(t), "") << t;
    EXPECT_EQ(format_month_day_seconds(t), "") << t;
    EXPECT_EQ(format_datetime(t), "") << t;
  }
  EXPECT_NE(format_datetime(utc(262142, 6, 1, 0, 0)), "");
  // A clock pinned at the far end: the difference overflows, shown as a date.
  const PinnedClock far_off(std::numeric_limits<std::int64_t>::max());
  // The subtraction overflows and skips the minutes forms. The pinned now, int64 max, has no local
  // time, so the result is empty.
  EXPECT_EQ(format_relative_time(utc(-200000, 1, 1, 0, 0)), "");
}

TEST_F(TimeLabels, ClockChangeZone) {
  zone("America/New_York");
  // Clocks go forward at 2026-03-08 02:00 EST (07:00 UTC): 01:59 EST is
  // followed by 03:00 EDT.
  EXPECT_EQ(format_datetime(utc(2026, 3, 8, 6, 59)), "2026-03-08 01:59:00");
  EXPECT_EQ(format_datetime(utc(2026, 3, 8, 7, 0)), "2026-03-08 03:00:00");
  {
    // 03:30 EDT: 90 minutes after 01:00 EST, yet only one hour by the wall.
    const PinnedClock clock(utc(2026, 3, 8, 7, 30));
    EXPECT_EQ(format_relative_time(utc(2026, 3, 8, 6, 0)), "今天 01:00");
    // 06:31 UTC is 59 real minutes before now, so the minutes form follows elapsed time, not the
    // wall clocks.
    EXPECT_EQ(format_relative_time(utc(2026, 3, 8, 6, 31)), "59 分钟前");
    EXPECT_EQ(local_now(), utc(2026, 3, 8, 5, 0));  // midnight EST
  }
  {
    // After the change back (2026-11-01 02:00 EDT -> 01:00 EST) midnight is EDT.
    const PinnedClock clock(utc(2026, 11, 1, 12, 0));
    // Midnight that day was still EDT, four hours behind UTC, hence 04:00 UTC, although noon UTC
    // is already EST.
    EXPECT_EQ(local_now(), utc(2026, 11, 1, 4, 0));
    EXPECT_EQ(format_relative_time(utc(2026, 11, 1, 5, 30)), "今天 01:30");
    // 05:30 and 06:30 UTC are 01:30 EDT and 01:30 EST: two instants with the same wall time.
    EXPECT_EQ(format_relative_time(utc(2026, 11, 1, 6, 30)), "今天 01:30");
  }
}

TEST_F(TimeLabels, LocalNowIsTodaysMidnight) {
  zone("Asia/Shanghai");
  const PinnedClock clock(utc(2026, 5, 11, 3, 49));
  EXPECT_EQ(local_now(), utc(2026, 5, 10, 16, 0));
}

TEST(Clock, PinAndAdvance) {
  // This is read before pinning. pin_clock takes its steady instant from the real clock, so the
  // pinned instant cannot be earlier.
  const auto before = steady_now();
  {
    const PinnedClock clock(1'000);
    EXPECT_EQ(now_ms(), 1'000);
    const auto pinned_at = steady_now();
    EXPECT_EQ(steady_now(), pinned_at);
    advance_clock(std::chrono::milliseconds(250));
    EXPECT_EQ(now_ms(), 1'250);
    EXPECT_EQ(steady_now() - pinned_at, std::chrono::milliseconds(250));
    EXPECT_GE(pinned_at, before);
  }
  EXPECT_GT(now_ms(), 1'700'000'000'000);
}

}  // namespace
}  // namespace lumivore::ui
