/*
 * Tests the local-date helpers under several time zones set through TZ, checking day_bounds
 * against expected UTC instants across clock changes, then date parsing, week starts, run_minutes
 * and DaySession::spans. Each zone-dependent case runs inside a ScopedTz, so the previous zone
 * returns when the scope ends.
 */
#include "analysis/days.h"

#include <gtest/gtest.h>
#include <time.h>

#include <optional>

#include "testing/analysis_fixture.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::analysis {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// TZ for one scope; the C library rereads it on both sides.
class ScopedTz {
 public:
  explicit ScopedTz(const std::string& tz) {
    // tzset after setting TZ makes localtime_r and mktime use the new zone for the rest of the
    // scope.
    env_.emplace().set("TZ", tz);
    ::tzset();
  }
  ~ScopedTz() {
    // The variable is restored before tzset, so tzset rereads the previous value and later tests
    // see the old zone.
    env_.reset();
    ::tzset();
  }

 private:
  // Held in an optional only so the destructor can restore the variable before calling tzset.
  std::optional<lumivore_core::testing::ScopedEnv> env_;
};

using testing::date;

// A text that fails to parse yields -1, which no expected bound equals, so the expectation fails.
std::int64_t utc(const char* text) { return timefmt::rfc3339_ms(text).value_or(-1); }

TEST(DayBoundsTest, LocalMidnightsAcrossClockChanges) {
  struct Case {
    const char* tz;
    Date date;
    const char* start;
    const char* end;
  };
  // Expected bounds are UTC instants; Berlin's 2024-03-31 starts at 23:00 UTC the day before and
  // lasts 23 hours.
  const Case cases[] = {
      {"UTC", date(2024, 1, 1), "2024-01-01T00:00:00Z", "2024-01-02T00:00:00Z"},
      {"Asia/Shanghai", date(2024, 2, 29), "2024-02-28T16:00:00Z", "2024-02-29T16:00:00Z"},
      // Spring forward and fall back at night: 23 and 25 hours.
      {"Europe/Berlin", date(2024, 3, 31), "2024-03-30T23:00:00Z", "2024-03-31T22:00:00Z"},
      {"Europe/Berlin", date(2024, 10, 27), "2024-10-26T22:00:00Z", "2024-10-27T23:00:00Z"},
      // Santiago skips midnight (24:00 becomes 01:00): the day starts at
      // 01:00 local time, and the day before ends there.
      {"America/Santiago", date(2024, 9, 8), "2024-09-08T04:00:00Z", "2024-09-09T03:00:00Z"},
      {"America/Santiago", date(2024, 9, 7), "2024-09-07T04:00:00Z", "2024-09-08T04:00:00Z"},
      // ... and sets 24:00 back to 23:00, so the Saturday has 25 hours.
      {"America/Santiago", date(2024, 4, 6), "2024-04-06T03:00:00Z", "2024-04-07T04:00:00Z"},
      // Havana sets 01:00 back to 00:00: midnight twice, the earlier counts.
      {"America/Havana", date(2024, 11, 3), "2024-11-03T04:00:00Z", "2024-11-04T05:00:00Z"},
      // 00:10 set back to 23:10 of the day before: the date begins, is left
      // and begins again; its first midnight counts.
      {"XST+5XDT+4,M3.5.0/0:30,M10.5.0/0:10", date(2024, 10, 27), "2024-10-27T04:00:00Z", "2024-10-28T05:00:00Z"},
      {"XST+5XDT+4,M3.5.0/0:30,M10.5.0/0:10", date(2024, 10, 26), "2024-10-26T04:00:00Z", "2024-10-27T04:00:00Z"},
      {"XST0XDT-1,M3.5.0/0:30,M10.5.0/0:30", date(2024, 10, 27), "2024-10-26T23:00:00Z", "2024-10-28T00:00:00Z"},
      // Samoa skipped 2011-12-30 altogether: an empty day where the next begins.
      {"Pacific/Apia", date(2011, 12, 30), "2011-12-30T10:00:00Z", "2011-12-30T10:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + format_date(c.date));
    // A fresh ScopedTz for each case, destroyed when the iteration ends.
    ScopedTz tz(c.tz);
    const auto [start, end] = day_bounds(c.date);
    EXPECT_EQ(start, utc(c.start));
    EXPECT_EQ(end, utc(c.end));
  }
}

TEST(DayBoundsTest, LocalDateAndHourFollowTheZone) {
  ScopedTz tz("America/Santiago");
  const auto [start, end] = day_bounds(date(2024, 9, 8));
  EXPECT_EQ(format_date(local_date(start)), "2024-09-08");
  // Santiago's 2024-09-08 starts at 01:00 local because midnight was skipped; one ms earlier is
  // 23:59:59.999 of the day before.
  EXPECT_EQ(local_hour(start), 1u);
  EXPECT_EQ(format_date(local_date(start - 1)), "2024-09-07");
  EXPECT_EQ(local_hour(start - 1), 23u);
  EXPECT_EQ(format_date(local_date(end - 1)), "2024-09-08");
  // Nested inside the Santiago scope; destructors run in reverse order, so UTC is undone first.
  ScopedTz utc_tz("UTC");
  // -1 ms is the last millisecond of 1969 in UTC, checking that negative times round down to the
  // earlier second.
  EXPECT_EQ(format_date(local_date(-1)), "1969-12-31");
  EXPECT_EQ(local_hour(-1), 23u);
}

TEST(DatesTest, WeekStartsOnMonday) {
  EXPECT_EQ(week_start(date(2024, 1, 7)), date(2024, 1, 1));   // Sunday
  EXPECT_EQ(week_start(date(2024, 1, 1)), date(2024, 1, 1));   // Monday
  EXPECT_EQ(week_start(date(2024, 3, 1)), date(2024, 2, 26));  // across a month
  EXPECT_EQ(add_days(date(2024, 2, 28), 2), date(2024, 3, 1));
  EXPECT_EQ(add_days(date(2024, 1, 1), -1), date(2023, 12, 31));
}

TEST(DatesTest, ParseAndFormat) {
  struct Case {
    const char* text;
    const char* result;  // the date or the error
  };
  const Case cases[] = {
      {"2024-01-07", "2024-01-07"},
      {"2024-1-7", "2024-01-07"},
      {"2024-02-29", "2024-02-29"},
      {"2023-02-29", "input is out of range"},
      {"2024-13-01", "input is out of range"},
      {"2024-00-10", "input is out of range"},
      {"x", "input contains invalid characters"},
      {"2024/01/07", "input contains invalid characters"},
      {"", "premature end of input"},
      {"2024-01", "premature end of input"},
      {"2024-01-07T00", "trailing input"},
      {"2024-01-071", "trailing input"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_date(c.text);
    // A failed parse is compared by its error text, so each case lists either the formatted date
    // or the message.
    EXPECT_EQ(parsed ? format_date(*parsed) : parsed.error().to_string(), c.result) << c.text;
  }
}

TEST(RunMinutesTest, RunsBreakOnlyBeyondTheGap) {
  EXPECT_EQ(run_minutes({}, 1800000), std::vector<std::int64_t>{});
  EXPECT_EQ(run_minutes({5}, 1800000), std::vector<std::int64_t>{0});
  // The step of exactly 1800000 stays in the run (30 minutes); the next step, 1800001, breaks it
  // and leaves a lone time worth 0 minutes.
  EXPECT_EQ(run_minutes({0, 1800000, 3600001}, 1800000), (std::vector<std::int64_t>{30, 0}));
  // 60000 ms is exactly one minute, and 10,000,000 lies far beyond the gap, so it forms a run of
  // 0.
  EXPECT_EQ(run_minutes({0, 59999, 60000, 10'000'000}, 600000), (std::vector<std::int64_t>{1, 0}));
}

TEST(DaySessionTest, SpansJoinTimesAtMostTenMinutesApart) {
  DaySession s;
  // Times out of order plus one without a timestamp, to check both the sorting and the skipping.
  for (const std::optional<std::int64_t> ts : {std::optional<std::int64_t>(1200001), std::optional<std::int64_t>(0),
                                               std::optional<std::int64_t>(), std::optional<std::int64_t>(600000)}) {
    model::Message m;
    m.ts = ts;
    s.msgs.push_back(m);
  }
  using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
  // 0 and 600000 are exactly ten minutes apart and join; 1200001 comes one ms too late and stands
  // alone.
  EXPECT_EQ(s.spans(), (Spans{{0, 600000}, {1200001, 1200001}}));
  EXPECT_EQ(DaySession().spans(), Spans{});
}

}  // namespace
}  // namespace lumivore_core::analysis
