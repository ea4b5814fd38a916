/*
 * Turns day entries into the journal's two QML lists. sum_weeks folds the days into one entry per
 * Monday. day_rows and week_rows then map days and weeks into QVariantMaps of display text and
 * flags. Each function depends only on its arguments: the selection, today and the set of report
 * dates all come from the caller.
 */
#include "journal/journal_lists.h"

#include <algorithm>

#include "analysis/days.h"
#include "format/numbers.h"
#include "format/qt_text.h"
#include "journal/journal_text.h"
#include "overview/text_cat.h"

namespace lumivore::journal {

using lumivore_core::analysis::add_days;
using lumivore_core::analysis::format_date;
using overview::cat;

std::vector<WeekEntry> sum_weeks(const std::vector<DayEntry>& days) {
  std::vector<WeekEntry> weeks;
  for (const DayEntry& day : days) {
    const Date monday = lumivore_core::analysis::week_start(day.date);
    // A linear search over the weeks found so far; a Monday not yet seen starts a new entry seeded
    // with that day's sums.
    auto it = std::find_if(weeks.begin(), weeks.end(), [&](const WeekEntry& w) { return w.week_start == monday; });
    if (it == weeks.end()) {
      // Aggregate order follows WeekEntry: tokens, cost, prompts, then week_start.
      weeks.push_back(WeekEntry{day.tokens, day.cost, day.prompts, monday});
    } else {
      it->tokens += day.tokens;
      it->cost += day.cost;
      it->prompts += day.prompts;
    }
  }
  // Newest Monday first whatever order the days arrive in; e.g. days on 2026-05-04 and 2026-05-11
  // give weeks starting 05-11, then 05-04.
  std::stable_sort(weeks.begin(), weeks.end(),
                   [](const WeekEntry& a, const WeekEntry& b) { return a.week_start > b.week_start; });
  return weeks;
}

QVariantList day_rows(const std::vector<DayEntry>& days, const std::set<std::string>& report_days,
                      std::optional<Date> selected, Date today) {
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(days.size()));
  int index = 0;
  for (const DayEntry& day : days) {
    // "selected" is false when nothing is selected, since an empty optional never equals a Date;
    // "report" looks the day up by its format_date string.
    rows.append(QVariantMap{
        {"index", index++},
        {"date", q(month_day(day.date))},
        {"hint", q(day_hint(day.date, today))},
        {"report", report_days.contains(format_date(day.date))},
        {"tokens", q(ui::format_count(day.tokens))},
        {"counts", q(cat(count_text(day.sessions), " 个会话 · ", count_text(day.prompts), " 次提问"))},
        {"cost", q(ui::format_usd(day.cost))},
        {"selected", selected == day.date},
    });
  }
  return rows;
}

QVariantList week_rows(const std::vector<WeekEntry>& weeks, std::optional<Date> selected, Date today) {
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(weeks.size()));
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    const WeekEntry& week = weeks[i];
    // The rows run newest first, so the next row is the older week; it counts as previous only
    // when it starts exactly seven days earlier, e.g. weeks of 05-11 and 04-27 leave 05-11 without
    // one.
    const bool has_previous = i + 1 < weeks.size() && weeks[i + 1].week_start == add_days(week.week_start, -7);
    rows.append(QVariantMap{
        {"index", static_cast<int>(i)},
        {"span", q(week_span_short(week.week_start))},
        {"hint", q(week_hint(week.week_start, today))},
        {"tokens", q(ui::format_count(week.tokens))},
        {"prompts", q(cat(count_text(week.prompts), " 次提问"))},
        {"hasPrevious", has_previous},
        {"current", static_cast<double>(week.tokens)},
        {"previous", has_previous ? static_cast<double>(weeks[i + 1].tokens) : 0.0},
        {"selected", selected == week.week_start},
    });
  }
  return rows;
}

}  // namespace lumivore::journal
