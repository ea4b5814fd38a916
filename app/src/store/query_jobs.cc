#include "store/query_jobs.h"

#include <limits>

#include "analysis/own_runs.h"
#include "base/memory.h"

namespace lumivore::store {

using lumivore_core::Result;
using lumivore_core::index::Reader;

Result<lumivore_core::analysis::Day> day_job(Reader& db, lumivore_core::analysis::Date date) {
  return lumivore_core::analysis::load_day(db, date);
}

Result<std::vector<dashboard::DatedDayRow>> journal_days_job(Reader& db, std::int64_t since) {
  // The journal lists the user's own work, not the reports written for it.
  const auto& scope = lumivore_core::analysis::kWithoutOwnRuns;
  LV_TRY(auto usage, db.usage_by(lumivore_core::index::UsageDim::Day, since,
                                 std::numeric_limits<std::int64_t>::max(), scope));
  LV_TRY(auto days, db.active_days(since, scope));
  dashboard::UsageMap map;
  dashboard::usage_map_extend(std::move(usage), map);
  return dashboard::collect_dated_usage_rows(std::move(days), map);
}

Result<SidebarCounts> sidebar_counts_job(Reader& db) {
  SidebarCounts counts;
  LV_TRY(counts.starred, db.starred_count());
  LV_TRY(counts.projects, db.projects());
  LV_TRY(counts.all_sessions, db.session_count(std::nullopt));
  counts.by_agent.reserve(lumivore_core::model::Agent::kCount);
  for (const auto agent : lumivore_core::model::Agent::all()) {
    LV_TRY(const std::int64_t n, db.session_count(agent));
    counts.by_agent.emplace_back(agent, n);
  }
  return counts;
}

Result<SessionPage> session_list_job(Reader& db, const lumivore_core::index::SessionFilter& filter) {
  SessionPage page;
  LV_TRY(page.hidden, db.hidden_count(filter.agent, filter.project));
  LV_TRY(page.sessions, db.sessions(filter));
  std::vector<std::string> keys;
  keys.reserve(page.sessions.size());
  for (const auto& session : page.sessions) keys.push_back(session.key);
  LV_TRY(page.usage, db.session_usage(keys, true));
  return page;
}

Result<void> trim_job(Reader& db) {
  db.shrink();
  lumivore_core::memory::release_free_memory();
  return {};
}

}  // namespace lumivore::store
