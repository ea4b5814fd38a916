// Local calendar days as plain day numbers (days since 1970-01-01), for the
// statistics' arithmetic over dates, on top of the analyses' local days.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core::calendar {

// "%Y-%m-%d".
std::string date_text(std::int64_t day);

// A "%Y-%m-%d" date (month and day of one or two digits) that exists; none
// for anything else.
std::optional<std::int64_t> parse_date(std::string_view text);

// Monday 0 .. Sunday 6.
int weekday(std::int64_t day);

// Where an instant falls in local time.
struct LocalStamp {
  std::int64_t day = 0;
  int hour = 0;
};
LocalStamp local_stamp(std::int64_t ms);

// The earliest instant of the day's local 00:00 (a clock set back can offer
// two); none when the time zone skips that midnight.
std::optional<std::int64_t> local_midnight(std::int64_t day);

}  // namespace lumivore_core::calendar
