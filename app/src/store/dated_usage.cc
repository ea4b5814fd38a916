/*
 * Builds the journal's day rows: usage rows become a day-keyed map of summed tokens and cost, then
 * each active day is parsed and joined with its entry in that map.
 */
#include "store/dated_usage.h"

#include <utility>

namespace lumivore::dashboard {

void usage_map_extend(std::vector<lumivore_core::index::UsageTotal>&& rows, UsageMap& map) {
  map.reserve(map.size() + rows.size());
  for (auto& row : rows) {
    // insert_or_assign overwrites, so a day seen twice keeps only the values of its later row.
    map.insert_or_assign(std::move(row.key),
                         DayUsage{row.input + row.output + row.cache_writes + row.cache_reads, row.cost});
  }
  // The consumed rows are cleared, so the caller's vector is left empty.
  rows.clear();
}

std::vector<DatedDayRow> collect_dated_usage_rows(std::vector<lumivore_core::index::DayRow>&& days,
                                                  const UsageMap& usage) {
  std::vector<DatedDayRow> out;
  out.reserve(days.size());
  for (const auto& day : days) {
    auto date = lumivore_core::analysis::parse_date(day.day);
    if (!date) continue;
    DayUsage found;
    if (auto it = usage.find(day.day); it != usage.end()) found = it->second;
    out.push_back({day.sessions, day.prompts, found.tokens, found.cost, date.value()});
  }
  days.clear();
  return out;
}

}  // namespace lumivore::dashboard
