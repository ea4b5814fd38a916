// Local calendar days for the statistics: a day is a number of days since
// 1970-01-01 (proleptic Gregorian), placed in the machine's time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core::calendar {

struct Civil {
  std::int64_t year = 1970;
  unsigned month = 1;
  unsigned day = 1;
};

Civil civil_from_days(std::int64_t days);

// "%Y-%m-%d".
std::string date_text(std::int64_t days);

// A "%Y-%m-%d" date (month and day of one or two digits) that exists; none
// for anything else.
std::optional<std::int64_t> parse_date(std::string_view text);

// Monday 0 .. Sunday 6.
int weekday(std::int64_t days);

// Where an instant falls in local time; none when the C library cannot
// place it.
struct LocalStamp {
  std::int64_t day = 0;
  int hour = 0;
};
std::optional<LocalStamp> local_stamp(std::int64_t ms);

// The earliest instant of the day's local 00:00 (a clock set back can offer
// two); none when the time zone skips that midnight.
std::optional<std::int64_t> local_midnight(std::int64_t days);

}  // namespace lumivore_core::calendar
