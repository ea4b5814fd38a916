/*
 * Builds the journal's short texts. Every date difference goes through `days_between`, which
 * counts calendar days through `sys_days`, so clock changes cannot shift a count. Hints compare
 * against a `today` passed in by the caller, and text pieces are joined with `cat`.
 */
#include "journal/journal_text.h"

#include <chrono>
#include <cmath>

#include "format/numbers.h"
#include "format/time_labels.h"
#include "overview/text_cat.h"
#include "overview/weekday_label.h"

namespace lumivore::journal {

using overview::cat;

// From 5/10 to 5/11 gives 1; from 5/11 to 5/10 gives -1.
std::int64_t days_between(Date from, Date to) {
  return (std::chrono::sys_days{to} - std::chrono::sys_days{from}).count();
}

// Future dates give a negative count and fall through to the weekday name.
std::string_view day_hint(Date date, Date today) {
  const std::int64_t days = days_between(date, today);
  if (days == 0) return "今天";
  if (days == 1) return "昨天";
  return overview::weekday_label(date);
}

// Compares against the Monday of today's week. For today 4/1, that Monday is 3/30, so start 3/23
// is 7 days back and gets "上周". Other counts, future weeks included, give empty.
std::string_view week_hint(Date week_start, Date today) {
  // Calendar days, not seconds: a week across a clock change is still
  // seven days long.
  const std::int64_t days = days_between(week_start, lumivore_core::analysis::week_start(today));
  if (days == 0) return "本周";
  if (days == 7) return "上周";
  return {};
}

std::string month_day(Date date) {
  return cat(static_cast<unsigned>(date.month()), "月", static_cast<unsigned>(date.day()), "日");
}

std::string week_span(Date week_start) {
  return cat(month_day(week_start), " – ", month_day(lumivore_core::analysis::add_days(week_start, 6)));
}

// Start 5/4 ends 5/10 in the same month, giving "5月4日 – 10日". Start 4/27 ends 5/3, so the long
// form is used.
std::string week_span_short(Date week_start) {
  const Date end = lumivore_core::analysis::add_days(week_start, 6);
  if (end.month() != week_start.month()) return week_span(week_start);
  return cat(month_day(week_start), " – ", static_cast<unsigned>(end.day()), "日");
}

std::string date_title(Date date) { return cat(month_day(date), " ", overview::weekday_label(date)); }

std::optional<std::string_view> relative_label(Date date, Date today) {
  switch (days_between(date, today)) {
    case 0: return "今天";
    case 1: return "昨天";
    case 2: return "前天";
    default: return std::nullopt;
  }
}

// Takes five characters from offset 11 of the formatted date-time, which the tests show to be
// HH:MM. Output shorter than 16 characters gives empty, as the test with the largest int64 shows.
std::string clock_text(std::int64_t ms) {
  const std::string full = ui::format_datetime(ms);
  if (full.size() < 16) return {};
  return full.substr(11, 5);
}

// 135 gives "2h 15m", 120 gives "2 小时" and 59 gives "59 分钟". Anything below 60, negatives
// included, takes the minutes form.
std::string duration_text(std::int64_t minutes) {
  if (minutes < 60) return cat(minutes, " 分钟");
  if (minutes % 60 == 0) return cat(minutes / 60, " 小时");
  return cat(minutes / 60, "h ", minutes % 60, "m");
}

std::string count_text(std::int64_t n) { return n < 100000 ? ui::format_thousands(n) : ui::format_count(n); }

// With no newline, `find` returns npos and the whole text is kept.
std::string first_line(std::string_view text) { return std::string(text.substr(0, text.find('\n'))); }

// 9.99 is below 10, so it gets one decimal and becomes "10.0%". NaN fails both comparisons and
// gives "<0.1%".
std::string format_share(double percent) {
  if (percent >= 10) return overview::fixed(percent, 0) + "%";
  if (percent >= 0.05) return overview::fixed(percent, 1) + "%";
  return "<0.1%";
}

}  // namespace lumivore::journal
