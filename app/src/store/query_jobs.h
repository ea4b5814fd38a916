// What the views ask the "ui-queries" thread, each on the thread's own
// read-only connection. A failing query fails its job: a view keeps what
// it shows rather than blanking a list or zeroing a count.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/day.h"
#include "analysis/days.h"
#include "base/error.h"
#include "index/reader.h"
#include "model/agent.h"
#include "model/queries.h"
#include "store/dated_usage.h"

namespace lumivore::store {

// The journal's selected day.
lumivore_core::Result<lumivore_core::analysis::Day> day_job(lumivore_core::index::Reader& db,
                                                            lumivore_core::analysis::Date date);

// The journal's day list since `since` (epoch ms), without the program's
// own AI runs.
lumivore_core::Result<std::vector<dashboard::DatedDayRow>> journal_days_job(lumivore_core::index::Reader& db,
                                                                           std::int64_t since);

struct SidebarCounts {
  std::int64_t starred = 0;
  std::vector<lumivore_core::index::ProjectRow> projects;
  std::int64_t all_sessions = 0;
  // Every agent in agent order, with its visible main sessions.
  std::vector<std::pair<lumivore_core::model::Agent, std::int64_t>> by_agent;
};

lumivore_core::Result<SidebarCounts> sidebar_counts_job(lumivore_core::index::Reader& db);

struct SessionPage {
  std::int64_t hidden = 0;  // for the filter's agent and project
  std::vector<lumivore_core::model::SessionInfo> sessions;
  // By session key, sub-agents folded in.
  std::unordered_map<std::string, lumivore_core::index::SessionUsage> usage;
};

lumivore_core::Result<SessionPage> session_list_job(lumivore_core::index::Reader& db,
                                                    const lumivore_core::index::SessionFilter& filter);

// Hands the connection's cache and the allocator's free memory back.
lumivore_core::Result<void> trim_job(lumivore_core::index::Reader& db);

}  // namespace lumivore::store
