/*
 * Runs the queries behind the journal, the sidebar and the session list on one Reader. The journal
 * jobs hand a failure back whole. The sidebar and list jobs turn each failing piece into an empty
 * value, so the other pieces still arrive, and trim_job frees memory.
 */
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

// Both queries use the same scope and start, with the usage range open up to the largest int64.
// The usage goes into a map so collect_dated_usage_rows can join it to the days, and LV_TRY
// returns either failure as the job's failure.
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

namespace {

// A piece that fails reads as empty or 0; the other pieces still show.
template <class T>
T or_empty(Result<T> result) {
  // For the counts T{} is 0, and for lists and maps it is empty.
  return result ? std::move(*result) : T{};
}

}  // namespace

Result<SidebarCounts> sidebar_counts_job(Reader& db) {
  SidebarCounts counts;
  counts.starred = or_empty(db.starred_count());
  counts.projects = or_empty(db.projects());
  counts.all_sessions = or_empty(db.session_count(std::nullopt));
  // One pair per agent, in the order of Agent::all.
  counts.by_agent.reserve(lumivore_core::model::Agent::kCount);
  for (const auto agent : lumivore_core::model::Agent::all()) {
    counts.by_agent.emplace_back(agent, or_empty(db.session_count(agent)));
  }
  return counts;
}

Result<SessionPage> session_list_job(Reader& db, const lumivore_core::index::SessionFilter& filter) {
  SessionPage page;
  page.hidden = or_empty(db.hidden_count(filter.agent, filter.project));
  page.sessions = or_empty(db.sessions(filter));
  // Keys follow the page order, and if the session query failed the list is empty, so no usage is
  // asked for.
  std::vector<std::string> keys;
  keys.reserve(page.sessions.size());
  for (const auto& session : page.sessions) keys.push_back(session.key);
  page.usage = or_empty(db.session_usage(keys, true));
  return page;
}

// Always reports success; the two calls return nothing to check.
Result<void> trim_job(Reader& db) {
  db.shrink();
  lumivore_core::memory::release_free_memory();
  return {};
}

}  // namespace lumivore::store
