/*
 * Tests the timestamp helpers, mostly with tables of inputs. It covers RFC 3339 parsing with
 * offsets, truncated fractions and rejected forms, and rounding epoch milliseconds down to
 * seconds. It also covers local-time breakdown in a fixed zone up to the edges of the calendar
 * range, and signed year text.
 */
#include "base/timefmt.h"

#include <gtest/gtest.h>
#include <time.h>

#include <limits>
#include <optional>

#include "testing/temp_env.h"

namespace lumivore_core::timefmt {
namespace {

TEST(Rfc3339Test, Table) {
  // The first two entries are one instant, written once with +08:00 and once with Z, so both give
  // the same milliseconds.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"2025-01-02T03:04:05.678+08:00", 1735758245678},
      {"2025-01-01T19:04:05.678Z", 1735758245678},
      {"2025-01-01T19:04:05.6789999Z", 1735758245678},  // cut, not rounded
      {"1970-01-01T00:00:00Z", 0},
      {"1969-12-31T23:59:59Z", -1000},
      {"2025-01-01T19:04:05z", 1735758245000},
      {"2025-01-01 19:04:05Z", 1735758245000},
      {"2025-01-01T19:04:05", std::nullopt},  // no offset
      {"2025-02-30T00:00:00Z", std::nullopt},
      {"2025-01-01T19:04:05.Z", std::nullopt},
      {"2025-01-01T19:04:05Zjunk", std::nullopt},
      {"", std::nullopt},
      {"12345", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(rfc3339_ms(text), want) << text;
}

TEST(FloorSecondsTest, RoundsDown) {
  // The int64 minimum checks that floor_seconds divides before subtracting, so the result stays in
  // range.
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 0}, {999, 0}, {1000, 1}, {-1, -1}, {-1000, -1}, {-1001, -2},
      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min() / 1000 - 1},
  };
  for (const auto& [ms, want] : cases) EXPECT_EQ(floor_seconds(ms), want) << ms;
}

// Runs in Shanghai (UTC+8, no clock changes) and restores the zone after.
class LocalTimeTest : public ::testing::Test {
 protected:
  LocalTimeTest() {
    // tzset makes the C library reread TZ; without it, localtime_r could keep using the previous
    // zone.
    env_.emplace().set("TZ", "Asia/Shanghai");
    ::tzset();
  }
  ~LocalTimeTest() override {
    // TZ is restored first and tzset called after, so later tests see the original zone.
    env_.reset();
    ::tzset();
  }
  std::optional<testing::ScopedEnv> env_;
};

TEST_F(LocalTimeTest, OffsetInForceAndCalendarRange) {
  const auto t = local_time(1735758245678);  // 2025-01-01T19:04:05.678Z
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2025);
  EXPECT_EQ(t->month, 1);
  EXPECT_EQ(t->day, 2);
  EXPECT_EQ(t->hour, 3);
  EXPECT_EQ(t->minute, 4);
  EXPECT_EQ(t->second, 5);
  const auto before_epoch = local_time(-1);
  ASSERT_TRUE(before_epoch);
  // -1 ms floors to second -1, which is 1970-01-01 07:59:59 in UTC+8.
  EXPECT_EQ(before_epoch->hour, 7);
  EXPECT_EQ(before_epoch->second, 59);
  const std::int64_t day_ms = 86'400'000;
  // Day counts times 86,400,000 ms give midnight UTC. Using December 30 and January 2 keeps each
  // date a day inside or outside the range despite the eight-hour offset.
  EXPECT_TRUE(local_time(days_from_civil(kMaxYear, 12, 30) * day_ms));
  EXPECT_FALSE(local_time(days_from_civil(kMaxYear + 1, 1, 2) * day_ms));
  EXPECT_TRUE(local_time(days_from_civil(kMinYear, 1, 2) * day_ms));
  EXPECT_FALSE(local_time(days_from_civil(kMinYear - 1, 12, 30) * day_ms));
  // The extreme int64 values must be stopped by the year estimate before they reach time_t and
  // localtime_r.
  EXPECT_FALSE(local_time(std::numeric_limits<std::int64_t>::max()));
  EXPECT_FALSE(local_time(std::numeric_limits<std::int64_t>::min()));
}

TEST(YearTextTest, FourDigitsAndASignBeyond) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {2025, "2025"}, {7, "0007"}, {0, "0000"}, {9999, "9999"}, {10000, "+10000"}, {-1, "-0001"}, {-44, "-0044"},
  };
  for (const auto& [year, want] : cases) EXPECT_EQ(year_text(year), want) << year;
}

}  // namespace
}  // namespace lumivore_core::timefmt
