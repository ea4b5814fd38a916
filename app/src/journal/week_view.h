// The week pane: the token block against the week before, a bar per day,
// the agents with their model rows and the first ten projects.
#pragma once

#include <QVariantMap>

#include <optional>

#include "analysis/week.h"
#include "journal/day_bill.h"

namespace lumivore::journal {

using lumivore_core::analysis::Date;

struct WeekInputs {
  const lumivore_core::analysis::Week* record = nullptr;
  std::optional<Date> selected_day;
  bool busy = false;
  Date today;
  const ExpandedCards* expanded = nullptr;
};

// { title, label, busy, tokens {value, hasComparison, current, previous,
// sub, extra}, bars [{index, value, height, dim, strong, weekday}],
// agents [{agent, name, tokens, cost, rows, more}], projects [{index, name,
// tokens, cost, current, previous}] }.
QVariantMap week_page(const WeekInputs& in);

}  // namespace lumivore::journal
