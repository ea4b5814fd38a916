/*
 * Converts between day numbers since 1970-01-01 and civil dates in pure arithmetic, and parses and
 * prints dates. The C library's local time (localtime_r, mktime) is used only to place instants
 * and midnights in the machine's zone. parse_date checks ranges with the leap-year helpers here
 * and hands the checked fields to timefmt::days_from_civil.
 */
#include "overview_calendar.h"

#include <time.h>

#include <cstdio>

#include "timefmt.h"

namespace lumivore_core::calendar {

// Splits the shifted count into eras of 146097 days, each worth 400 years in the result, and
// counts months from March, so the year is raised by one for January and February. Day 0 gives z
// 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, d 1, m 1, year 369 + 1600 + 1 = 1970.
Civil civil_from_days(std::int64_t z) {
  z += 719468;
  // Subtracting 146096 first makes the division round down for negative counts; z of -1 gives era
  // -1, not 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return Civil{static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::string date_text(std::int64_t days) {
  const Civil c = civil_from_days(days);
  char buf[48];
  // A year beyond four digits is printed in full; the buffer holds any 64-bit year with its sign.
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
  return buf;
}

namespace {

// Reads 1..max_digits ASCII digits at `pos`, advancing it.
std::optional<std::int64_t> digits(std::string_view text, std::size_t& pos, std::size_t max_digits) {
  std::int64_t value = 0;
  std::size_t n = 0;
  while (pos < text.size() && n < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return value;
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<std::int64_t> parse_date(std::string_view text) {
  std::size_t pos = 0;
  const auto year = digits(text, pos, 6);
  // The year has no sign, so negative years never parse; "2024-2-30" reaches the day check and
  // fails because February 2024 has 29 days.
  if (!year || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  const auto month = digits(text, pos, 2);
  if (!month || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  const auto day = digits(text, pos, 2);
  // Trailing text is rejected, including a third day digit, since digits read only two.
  if (!day || pos != text.size()) return std::nullopt;
  if (*month < 1 || *month > 12) return std::nullopt;
  const auto m = static_cast<unsigned>(*month);
  if (*day < 1 || *day > days_in_month(*year, m)) return std::nullopt;
  return timefmt::days_from_civil(*year, m, static_cast<unsigned>(*day));
}

int weekday(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  const std::int64_t w = (days + 3) % 7;
  // The remainder keeps the sign of a negative count: day -4 gives -1, turned into 6, Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

std::optional<LocalStamp> local_stamp(std::int64_t ms) {
  // Division truncates toward zero, so a negative remainder means the second must be rounded down:
  // -1 ms gives second -1, not 0.
  std::int64_t secs = ms / 1000;
  if (ms % 1000 < 0) --secs;
  const auto t = static_cast<time_t>(secs);
  tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  const std::int64_t year = static_cast<std::int64_t>(local.tm_year) + 1900;
  return LocalStamp{timefmt::days_from_civil(year, static_cast<unsigned>(local.tm_mon + 1),
                                             static_cast<unsigned>(local.tm_mday)),
                    local.tm_hour};
}

std::optional<std::int64_t> local_midnight(std::int64_t days) {
  const Civil c = civil_from_days(days);
  // Keeps the year minus 1900 within int before the casts below.
  if (c.year - 1900 < -2'000'000'000LL || c.year - 1900 > 2'000'000'000LL) return std::nullopt;
  std::optional<std::int64_t> earliest;
  // mktime picks one reading of an ambiguous time; asking with either
  // daylight-saving flag and keeping the readings that really are 00:00 of
  // that day finds both instants of a repeated midnight.
  for (const int dst : {-1, 0, 1}) {
    tm want{};
    want.tm_year = static_cast<int>(c.year - 1900);
    want.tm_mon = static_cast<int>(c.month) - 1;
    want.tm_mday = static_cast<int>(c.day);
    want.tm_isdst = dst;
    const time_t t = mktime(&want);
    // mktime's -1 means the time could not be represented, and that reading is skipped.
    if (t == static_cast<time_t>(-1)) continue;
    tm back{};
    if (localtime_r(&t, &back) == nullptr) continue;
    // A reading that mktime normalised to another hour, as at a midnight the zone skips, fails
    // this check; when all three fail, the result is none.
    if (back.tm_year != static_cast<int>(c.year - 1900) || back.tm_mon != static_cast<int>(c.month) - 1 ||
        back.tm_mday != static_cast<int>(c.day) || back.tm_hour != 0 || back.tm_min != 0 || back.tm_sec != 0)
      continue;
    const std::int64_t ms = static_cast<std::int64_t>(t) * 1000;
    // The smallest accepted instant is kept, so a repeated midnight yields its first occurrence.
    if (!earliest || ms < *earliest) earliest = ms;
  }
  return earliest;
}

}  // namespace lumivore_core::calendar
