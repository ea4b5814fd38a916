// The journal's short texts: day and week labels, date ranges, clock times,
// durations and counts. Plain functions of their inputs; "today" is passed
// in so every rule can be checked against a fixed date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/days.h"

namespace lumivore::journal {

using lumivore_core::analysis::Date;

// Whole calendar days from `from` to `to` (negative when `to` is earlier).
std::int64_t days_between(Date from, Date to);

// "今天", "昨天", else the weekday ("周一" .. "周日").
std::string_view day_hint(Date date, Date today);
// "本周" for this week, "上周" for the one before, else empty.
std::string_view week_hint(Date week_start, Date today);
// "5月4日 – 5月10日".
std::string week_span(Date week_start);
// "5月4日 – 10日" inside one month, else the long form.
std::string week_span_short(Date week_start);
// "5月4日".
std::string month_day(Date date);
// "5月11日 周一".
std::string date_title(Date date);
// "今天", "昨天", "前天"; none for other days, future ones included.
std::optional<std::string_view> relative_label(Date date, Date today);

// "HH:MM" of a local time; empty when the time cannot be written.
std::string clock_text(std::int64_t ms);
// "45 分钟", "2 小时", "2h 15m".
std::string duration_text(std::int64_t minutes);
// Grouped digits below 100000, the compact form from there.
std::string count_text(std::int64_t n);
// A title's first line.
std::string first_line(std::string_view text);
// "12%" from 10, "9.9%" from 0.05, else "<0.1%" (negative and NaN too).
std::string format_share(double percent);

}  // namespace lumivore::journal
