/*
 * Each formatter turns epoch milliseconds into local calendar fields with timefmt::local_time and
 * returns an empty text when that fails. The relative forms also read now from the application's
 * clock. Under an hour they count elapsed seconds; beyond that they compare day numbers from
 * days_from_civil, so "今天" and "昨天" change at local midnight rather than after 24 hours.
 */
#include "format/time_labels.h"

#include <cstdio>
#include <limits>
#include <optional>

#include "analysis/days.h"
#include "base/timefmt.h"
#include "format/clock.h"

namespace lumivore::ui {
namespace {

namespace timefmt = lumivore_core::timefmt;

// Counts whole days since the epoch for a local date, so subtracting two of them gives the number
// of calendar days between them.
std::int64_t day_number(const timefmt::LocalTime& t) {
  return timefmt::days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
}

std::string hours_minutes(const timefmt::LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
  return buf;
}

std::string month_day(const timefmt::LocalTime& t) {
  return std::to_string(t.month) + "月" + std::to_string(t.day) + "日 ";
}

}  // namespace

std::string format_relative_time(std::int64_t ms) {
  const std::optional<timefmt::LocalTime> then = timefmt::local_time(ms);
  if (!then) return {};
  const std::int64_t now = now_ms();
  // Future times wrap to huge unsigned values and skip the two short forms;
  // so does a difference beyond the integers (only a clock pinned far off).
  std::int64_t diff = 0;
  const std::uint64_t elapsed = __builtin_sub_overflow(now, ms, &diff)
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : static_cast<std::uint64_t>(diff / 1000);
  // Division truncates toward zero. 59,999 ms is 59 s and "刚刚", and a time 500 ms ahead gives 0 s,
  // also "刚刚". A full second ahead wraps to a huge value and skips both short forms.
  if (elapsed < 60) return "刚刚";
  if (elapsed < 3600) return std::to_string(elapsed / 60) + " 分钟前";
  const std::optional<timefmt::LocalTime> today = timefmt::local_time(now);
  if (!today) return {};
  const std::int64_t days_between = day_number(*today) - day_number(*then);
  if (days_between == 0) return "今天 " + hours_minutes(*then);
  if (days_between == 1) return "昨天 " + hours_minutes(*then);
  char buf[16];
  // Within the current year, the month and day come with the time. In another year only the date
  // is shown, led by year_text.
  if (today->year == then->year) {
    std::snprintf(buf, sizeof buf, "%02d-%02d ", then->month, then->day);
    return buf + hours_minutes(*then);
  }
  std::snprintf(buf, sizeof buf, "-%02d-%02d", then->month, then->day);
  return timefmt::year_text(then->year) + buf;
}

std::string format_month_day_time(std::int64_t ms) {
  const std::optional<timefmt::LocalTime> t = timefmt::local_time(ms);
  if (!t) return {};
  return month_day(*t) + hours_minutes(*t);
}

std::string format_month_day_seconds(std::int64_t ms) {
  const std::optional<timefmt::LocalTime> t = timefmt::local_time(ms);
  if (!t) return {};
  char buf[8];
  std::snprintf(buf, sizeof buf, ":%02d", t->second);
  return month_day(*t) + hours_minutes(*t) + buf;
}

std::string format_datetime(std::int64_t ms) {
  const std::optional<timefmt::LocalTime> t = timefmt::local_time(ms);
  if (!t) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "-%02d-%02d %02d:%02d:%02d", t->month, t->day, t->hour, t->minute, t->second);
  return timefmt::year_text(t->year) + buf;
}

std::string relative_day_label(std::int64_t ms) {
  const std::optional<timefmt::LocalTime> then = timefmt::local_time(ms);
  if (!then) return {};
  const std::optional<timefmt::LocalTime> today = timefmt::local_time(now_ms());
  if (!today) return {};
  // A day ahead gives a negative difference and falls to the M/D form.
  switch (day_number(*today) - day_number(*then)) {
    case 0: return "今天";
    case 1: return "昨天";
    case 2: return "前天";
    default: return std::to_string(then->month) + "/" + std::to_string(then->day);
  }
}

std::int64_t local_now() {
  namespace analysis = lumivore_core::analysis;
  // Takes the first bound of the local date that now falls on.
  return analysis::day_bounds(analysis::local_date(now_ms())).first;
}

}  // namespace lumivore::ui
