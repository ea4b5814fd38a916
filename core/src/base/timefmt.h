// Timestamps: RFC 3339 parsing and the current time, all in Unix epoch
// milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core::timefmt {

// "2025-01-02T03:04:05.678+08:00" -> epoch ms. The fraction is cut (not
// rounded) to whole milliseconds. A date-time without an offset, or any
// malformed text, gives none.
std::optional<std::int64_t> rfc3339_ms(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);

std::int64_t now_ms();

// Whole seconds of an epoch-ms time, rounded down: -1 ms is one millisecond
// before the epoch, in the second before it.
constexpr std::int64_t floor_seconds(std::int64_t ms) { return ms / 1000 - (ms % 1000 < 0 ? 1 : 0); }

// The calendar's range: years -262143 to 262142. Beyond it a time has no date.
inline constexpr std::int64_t kMinYear = -262143;
inline constexpr std::int64_t kMaxYear = 262142;

// A local date and time of day, in the offset in force at that instant.
struct LocalTime {
  std::int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local time of an epoch-ms instant (TZ honoured); none when its year lies
// outside the calendar's range.
std::optional<LocalTime> local_time(std::int64_t ms);

// A year with at least four digits, and a sign beyond 0000..9999 ("2025",
// "+12345", "-0044").
std::string year_text(std::int64_t year);

}  // namespace lumivore_core::timefmt
