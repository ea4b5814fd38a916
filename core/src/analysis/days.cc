/*
 * Converts between epoch-millisecond times and local calendar dates through the C library's
 * localtime_r and mktime, so each result follows the process's current TZ setting. day_bounds
 * finds a date's start by a binary search over seconds in first_second_of, prefers an earlier
 * exact midnight from earliest_exact_midnight, and scales to milliseconds at the end. parse_date
 * and format_date handle the text form, and run_minutes and DaySession::spans group message times
 * into runs split by a gap.
 */
#include "analysis/days.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

#include "base/timefmt.h"

namespace lumivore_core::analysis {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;

constexpr std::int64_t kHourSeconds = 3600;


// Broken-down local time of an epoch second; if localtime_r fails, the zero-initialised tm is what
// comes back.
struct tm local_tm(std::int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm out = {};
  localtime_r(&t, &out);
  return out;
}

// A tuple, so local times and Dates compare in its lexicographic order, year first, then month,
// then day.
std::tuple<int, unsigned, unsigned> ymd(const struct tm& t) {
  return {t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday)};
}

std::tuple<int, unsigned, unsigned> ymd(Date d) {
  return {static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())};
}

// The first second whose local date is `date` or later. The local date only
// goes back where a clock is set back across midnight; there this finds one
// of the two midnights, and `exact_midnights` supplies the earlier one.
std::int64_t first_second_of(Date date) {
  const auto want = ymd(date);
  // sys_days counts days since the epoch, so multiplying by 86400 gives the date's midnight in UTC
  // seconds; 2024-01-01 is day 19723, second 1704067200.
  const std::int64_t utc_midnight = sys_days(date).time_since_epoch().count() * 24 * kHourSeconds;
  // UTC offsets lie within -12 h and +14 h: 30 hours either side brackets
  // the date's start.
  std::int64_t lo = utc_midnight - 30 * kHourSeconds;  // before the date
  std::int64_t hi = utc_midnight + 30 * kHourSeconds;  // on or after it
  // lo's local date stays before the target and hi's on or after it; halving until they are
  // neighbours leaves hi as the first second that reaches the date.
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (ymd(local_tm(mid)) >= want) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

// Local midnight of the date under standard and under daylight-saving time,
// where either exists as written.
std::optional<std::int64_t> earliest_exact_midnight(Date date) {
  std::optional<std::int64_t> best;
  // Both flags are tried because on a night the clock goes back, one wall-clock midnight maps to
  // two instants.
  for (const int isdst : {0, 1}) {
    struct tm t = {};
    t.tm_year = static_cast<int>(date.year()) - 1900;
    t.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    t.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    t.tm_isdst = isdst;
    // mktime normalises a wall time that does not exist or does not match the hint, and returns -1
    // when it cannot convert at all.
    const time_t s = mktime(&t);
    if (s == static_cast<time_t>(-1)) continue;
    const struct tm back = local_tm(s);
    // Keeps s only if it converts back to exactly 00:00:00 on the date, which drops a skipped
    // midnight that mktime moved to 01:00 or to another date.
    if (ymd(back) != ymd(date) || back.tm_hour != 0 || back.tm_min != 0 || back.tm_sec != 0) continue;
    if (!best || s < *best) best = s;
  }
  return best;
}

std::int64_t day_start(Date date) {
  std::int64_t start = first_second_of(date);
  // The search may land on the later of two midnights, so an earlier exact one wins; a skipped
  // midnight leaves the search's result, 01:00 local in Santiago on 2024-09-08.
  if (const auto exact = earliest_exact_midnight(date); exact && *exact < start) start = *exact;
  return start * 1000;
}

}  // namespace

std::string format_date(Date date) {
  char buf[32];
  // %04d pads the year to at least four digits, so year 5 prints as "0005-01-02".
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buf;
}

// Reads year, dash, month, dash, day through a shared cursor, failing at the first bad piece;
// range is checked only after all three numbers, and leftover text last.
Result<Date> parse_date(std::string_view text) {
  std::size_t pos = 0;
  // A number of at most `max_digits` digits, with an optional sign for the
  // year.
  auto number = [&](std::size_t max_digits, bool sign) -> Result<std::int64_t> {
    bool negative = false;
    // Only the year may carry a sign; a sign with nothing after it fails on the next check as a
    // premature end.
    if (sign && pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos >= text.size()) return fail("premature end of input");
    std::int64_t value = 0;
    std::size_t digits = 0;
    // Digits past max_digits are left in place, so "2024-01-071" reads day 07 and then fails as
    // trailing input.
    while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos++] - '0');
      ++digits;
    }
    if (digits == 0) return fail("input contains invalid characters");
    return negative ? -value : value;
  };
  auto dash = [&]() -> Result<void> {
    if (pos >= text.size()) return fail("premature end of input");
    if (text[pos] != '-') return fail("input contains invalid characters");
    ++pos;
    return {};
  };
  LV_TRY(const std::int64_t y, number(9, true));
  LV_CHECK(dash());
  LV_TRY(const std::int64_t m, number(2, false));
  LV_CHECK(dash());
  LV_TRY(const std::int64_t d, number(2, false));
  // Checked before building std::chrono::year, whose valid range is -32767 to 32767, so the cast
  // to int cannot wrap a nine-digit year.
  if (y < -32767 || y > 32767) return fail("input is out of range");
  const Date date{year(static_cast<int>(y)), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  // ok() rejects month 0 or 13 and days past the month's end, such as 2023-02-29, while 2024-02-29
  // passes.
  if (!date.ok()) return fail("input is out of range");
  // Comes after the range check, so "2024-13-01x" reports out of range, not trailing input.
  if (pos != text.size()) return fail("trailing input");
  return date;
}

// Goes through sys_days, so months and years roll over: 2024-02-28 plus 2 is 2024-03-01, and a
// negative n steps back.
Date add_days(Date date, std::int64_t n) { return Date(sys_days(date) + days(n)); }

Date local_date(std::int64_t ms) {
  // The test with -1 ms in UTC expects 1969-12-31, so the second is rounded down, not toward zero.
  const struct tm t = local_tm(timefmt::floor_seconds(ms));
  return Date{year(t.tm_year + 1900), month(static_cast<unsigned>(t.tm_mon + 1)),
              day(static_cast<unsigned>(t.tm_mday))};
}

unsigned local_hour(std::int64_t ms) { return static_cast<unsigned>(local_tm(timefmt::floor_seconds(ms)).tm_hour); }

std::pair<std::int64_t, std::int64_t> day_bounds(Date date) {
  // The end is the next date's start, so a date the zone skips entirely gets start equal to end.
  return {day_start(date), day_start(add_days(date, 1))};
}

Date week_start(Date date) {
  const sys_days d(date);
  // ISO encoding runs from Monday 1 to Sunday 7, so since_monday is 0 to 6; Sunday 2024-01-07
  // steps back 6 days.
  const unsigned since_monday = std::chrono::weekday(d).iso_encoding() - 1;
  return Date(d - days(since_monday));
}

// Expects ascending times; a step equal to gap stays in the run. A run's length is last minus
// first, truncated to minutes, so a lone time gives 0; with gap 1800000, {0, 1800000, 3600001}
// gives 30 then 0.
std::vector<std::int64_t> run_minutes(const std::vector<std::int64_t>& times, std::int64_t gap) {
  std::vector<std::int64_t> out;
  if (times.empty()) return out;
  std::int64_t run_start = times[0];
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    if (times[i + 1] - times[i] > gap) {
      out.push_back((times[i] - run_start) / 60000);
      run_start = times[i + 1];
    }
  }
  out.push_back((times.back() - run_start) / 60000);
  return out;
}

std::vector<std::pair<std::int64_t, std::int64_t>> DaySession::spans() const {
  constexpr std::int64_t kSpanGap = 600000;
  std::vector<std::int64_t> times;
  times.reserve(msgs.size());
  for (const model::Message& m : msgs) {
    // Messages without a timestamp are left out of every span.
    if (m.ts) times.push_back(*m.ts);
  }
  std::sort(times.begin(), times.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const std::int64_t t : times) {
    // Joins when the new time is at most ten minutes past the span's end, inclusive: 0 and 600000
    // join, while 1200001 opens a new span.
    if (!out.empty() && t - out.back().second <= kSpanGap) {
      out.back().second = t;
    } else {
      out.emplace_back(t, t);
    }
  }
  return out;
}

}  // namespace lumivore_core::analysis
