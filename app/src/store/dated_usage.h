// The journal's day rows: the index's active days joined with its usage
// grouped by day.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/days.h"
#include "model/queries.h"

namespace lumivore::dashboard {

struct DayUsage {
  std::int64_t tokens = 0;  // input + output + cache writes + cache reads
  double cost = 0;

  friend bool operator==(const DayUsage&, const DayUsage&) = default;
};

using UsageMap = std::unordered_map<std::string, DayUsage>;

struct DatedDayRow {
  std::int64_t sessions = 0;
  std::int64_t prompts = 0;
  std::int64_t tokens = 0;
  double cost = 0;
  lumivore_core::analysis::Date date;

  friend bool operator==(const DatedDayRow&, const DatedDayRow&) = default;
};

// One entry per usage row of `rows` (grouped by day); the last row of a day
// wins.
void usage_map_extend(std::vector<lumivore_core::index::UsageTotal>&& rows, UsageMap& map);

// One row per active day, in their order; a day without usage has 0 tokens
// and no cost, and a text that is no calendar date is dropped.
std::vector<DatedDayRow> collect_dated_usage_rows(std::vector<lumivore_core::index::DayRow>&& days,
                                                  const UsageMap& usage);

}  // namespace lumivore::dashboard
