// The day pane: the band with the date, the token block, the five tiles,
// the sections in their order and the day's sessions; or, with no record,
// the pending page.
#pragma once

#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/day.h"
#include "journal/day_bill.h"
#include "journal/journal_source.h"

namespace lumivore::journal {

using lumivore_core::analysis::Date;

// The width the day's sections get: the window less the sidebar (220), the
// day list (240) and the page's side padding (48).
double content_width(double window_width);
bool narrow_layout(double window_width);

// The busiest hour (the latest of equal ones), when it has a prompt.
std::optional<int> busiest_hour(const std::array<std::uint32_t, 24>& hours);
// The list's entry of the calendar day before `date`.
std::optional<DayEntry> previous_entry(const std::vector<DayEntry>& days, Date date);

struct DayInputs {
  const lumivore_core::analysis::Day* record = nullptr;  // with `date`
  Date date;
  const std::vector<DayEntry>* days = nullptr;
  bool loading = false;  // the band's mark
  double window_width = 1480;
  std::int64_t now_ms = 0;
  Date today;
  const ExpandedCards* expanded = nullptr;
};

// { title, label, loading, tokens {value, hasComparison, current, previous,
// sub, extra}, tiles, wideTiles, timeline, hasBill, bill, hasAudit, audit,
// sessions [{index, time, title, agent, project, prompts}], sessionCount }.
QVariantMap day_page(const DayInputs& in);

// The pane without a record: { title, label, loading, failed, empty }.
struct PendingInputs {
  std::optional<Date> shown;  // the selection the band names
  bool loading = false;
  bool failed = false;        // the last load of it failed
  bool list_empty = false;    // the list was read and holds nothing
  Date today;
  bool week = false;  // the band names a week
};
QVariantMap pending_page(const PendingInputs& in);

}  // namespace lumivore::journal
