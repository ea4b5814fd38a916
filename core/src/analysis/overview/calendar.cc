/*
 * Turns plain day numbers into analysis::Date values and back through std::chrono::sys_days.
 * Formatting, parsing, local dates and hours and day bounds are left to the analysis helpers.
 * local_midnight also checks the start of the day with localtime_r.
 */
#include "analysis/overview/calendar.h"

#include <time.h>

#include "analysis/days.h"

namespace lumivore_core::calendar {

namespace {

using analysis::Date;

// Days since 1970-01-01, so 2024-01-01 is 19723.
std::int64_t day_number(Date date) { return std::chrono::sys_days(date).time_since_epoch().count(); }

Date date_of(std::int64_t day) {
  return Date(std::chrono::sys_days(std::chrono::days(static_cast<std::chrono::days::rep>(day))));
}

}  // namespace

// The day number is rebuilt as a Date, then formatted by the analysis helper.
std::string date_text(std::int64_t day) { return analysis::format_date(date_of(day)); }

std::optional<std::int64_t> parse_date(std::string_view text) {
  const Result<Date> date = analysis::parse_date(text);
  if (!date) return std::nullopt;
  // An unparseable text is none, never an error.
  return day_number(*date);
}

int weekday(std::int64_t day) {
  // iso_encoding counts Monday 1 to Sunday 7, and subtracting 1 gives 0 to 6: day 19723, a Monday,
  // is 0.
  return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date_of(day))).iso_encoding()) - 1;
}

LocalStamp local_stamp(std::int64_t ms) {
  // The hour is the local hour of the same instant whose local date gives day.
  return LocalStamp{day_number(analysis::local_date(ms)), static_cast<int>(analysis::local_hour(ms))};
}

std::optional<std::int64_t> local_midnight(std::int64_t day) {
  // Where the clock skips the midnight, the day's bounds start at the date's
  // first instant instead, which does not read 00:00:00.
  const std::int64_t start = analysis::day_bounds(date_of(day)).first;
  const time_t secs = static_cast<time_t>(start / 1000);
  tm local{};
  // If localtime_r fails or the start does not read 00:00:00 locally, the midnight was skipped and
  // none is returned.
  if (localtime_r(&secs, &local) == nullptr || local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0)
    return std::nullopt;
  return start;
}

}  // namespace lumivore_core::calendar
