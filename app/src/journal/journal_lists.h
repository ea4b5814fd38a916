// The journal's two lists: the active days as rows, and the same days
// summed into their Monday-to-Sunday weeks.
#pragma once

#include <QVariantList>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "journal/journal_source.h"

namespace lumivore::journal {

using lumivore_core::analysis::Date;

struct WeekEntry {
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t prompts = 0;
  Date week_start;
  friend bool operator==(const WeekEntry&, const WeekEntry&) = default;
};

// Summed by Monday, newest week first (ties keep their order).
std::vector<WeekEntry> sum_weeks(const std::vector<DayEntry>& days);

// One row per day: { index, date, hint, report, tokens, counts, cost,
// selected }; `report_days` holds "%Y-%m-%d" dates.
QVariantList day_rows(const std::vector<DayEntry>& days, const std::set<std::string>& report_days,
                      std::optional<Date> selected, Date today);
// One row per week: { index, span, hint, tokens, prompts, hasPrevious,
// current, previous, selected }; the change only against the week exactly
// seven days before.
QVariantList week_rows(const std::vector<WeekEntry>& weeks, std::optional<Date> selected, Date today);

}  // namespace lumivore::journal
