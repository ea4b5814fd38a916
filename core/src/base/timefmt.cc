/*
 * Converts between calendar dates and Unix epoch time. RFC 3339 text is parsed into milliseconds
 * by validating each fixed-position field, then turning the date into a day count of the proleptic
 * Gregorian calendar. An epoch-ms instant is broken into local calendar fields through the C
 * library's localtime_r, after a range check on its year. Years are formatted with a sign beyond
 * four digits, and the system clock is read in milliseconds.
 */
#include "base/timefmt.h"

#include <time.h>

#include <chrono>
#include <cstdio>

namespace lumivore_core::timefmt {
namespace {

// Reads exactly n ASCII digits at pos, and returns false on a short string or a non-digit without
// touching *out. The bound check comes first, so s[i] is never read past the end.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int* out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so February and its leap day fall at the end of the year;
  // January and February belong to the previous year.
  y -= m <= 2;
  // An era is a 400-year block of 146097 days (400×365 + 97 leap days). The -399 makes the
  // division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1; for example m=1, d=1 gives (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves day 0 to 1970-01-01. For that date, era 4 gives 584388 and doe 135080, which sum
  // to exactly 719468.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> rfc3339_ms(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The length test comes before the first direct index s[4], so every fixed position up to 18 is
  // in range.
  if (!digits(s, 0, 4, &year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, &month) || s[7] != '-' ||
      !digits(s, 8, 2, &day))
    return std::nullopt;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  if (!digits(s, 11, 2, &hour) || s[13] != ':' || !digits(s, 14, 2, &minute) || s[16] != ':' ||
      !digits(s, 17, 2, &second))
    return std::nullopt;
  // Second 60 is accepted as a leap second. The day is checked against the month's length, so
  // February 29 needs a leap year.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
      second > 60)
    return std::nullopt;
  std::size_t pos = 19;
  std::int64_t millis = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    const std::size_t start = pos;
    // Fraction digits weigh 100, 10 and 1 ms. From the fourth digit on, scale is 0, so extra
    // digits are consumed but add nothing: .6789999 gives 678.
    int scale = 100;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      millis += (s[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }
  // An offset is mandatory, so text that ends after the seconds or the fraction fails.
  if (pos >= s.size()) return std::nullopt;
  std::int64_t offset_s = 0;
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh, om;
    // After digits() confirms two hour digits, pos+3 >= size rejects text that ends right there,
    // before s[pos+3] is read.
    if (!digits(s, pos + 1, 2, &oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, &om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    // An east-positive offset is subtracted below. +08:00 gives 28800 s, so 03:04 local time maps
    // to 19:04 UTC.
    offset_s = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  // A leap second counts as the last second of its minute.
  if (second == 60) second = 59;
  const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second - offset_s;
  // Milliseconds are added to whole seconds even before the epoch: 1969-12-31T23:59:59.5Z gives
  // -1000 + 500 = -500.
  return secs * 1000 + millis;
}

std::optional<LocalTime> local_time(std::int64_t ms) {
  const std::int64_t secs = floor_seconds(ms);
  // Years beyond the range are cut off before the C library sees them, with
  // a margin of a day for the time-zone offset.
  constexpr std::int64_t kSecsPerYear = 31'556'952;
  // Dividing by an average Gregorian year (365.2425 × 86400 s) estimates the years since 1970. The
  // one-year slack lets times near the range ends through to the exact year check after
  // localtime_r.
  if (secs / kSecsPerYear > kMaxYear - 1970 + 1 || secs / kSecsPerYear < kMinYear - 1970 - 1) return std::nullopt;
  const time_t t = static_cast<time_t>(secs);
  struct tm tm = {};
  // localtime_r fills tm for the zone in TZ and does not share a static buffer between threads.
  if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
  const std::int64_t year = static_cast<std::int64_t>(tm.tm_year) + 1900;
  if (year < kMinYear || year > kMaxYear) return std::nullopt;
  return LocalTime{year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string year_text(std::int64_t year) {
  char buf[24];
  // Years 0..9999 get four zero-padded digits. Any other year gets %+05lld, which forces a sign
  // and pads to five characters including it: -44 gives -0044 and 10000 gives +10000.
  std::snprintf(buf, sizeof buf, year >= 0 && year <= 9999 ? "%04lld" : "%+05lld", static_cast<long long>(year));
  return buf;
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace lumivore_core::timefmt
