/*
 * Builds the tray's status from the index and a quota snapshot: token count and cost since local
 * midnight, tokens within a trailing window, live sessions grouped by project, and what is left of
 * each agent's quota. Each agent's block runs only when the snapshot says that agent is read, so
 * an unread agent keeps QuotaLeft's default None state with zero remaining. Any failing index
 * query returns early through LV_TRY, and the partial status is dropped.
 */
#include "store/tray_status.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "analysis/days.h"
#include "index/fragments.h"

namespace lumivore::store {

using lumivore_core::Result;
using lumivore_core::model::Agent;
using lumivore_core::model::Quota;

namespace {

// Upper bound for the open-ended range, so the today query counts every row from midnight on,
// including any with timestamps later than now.
constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

Result<std::int64_t> recent_tokens(lumivore_core::index::Reader& db, std::int64_t since) {
  LV_TRY(auto* conn, db.conn());
  // `usage` is the connection's filtered view: switched-off agents are out.
  LV_TRY(auto statement, conn->prepare("SELECT coalesce(sum(" + std::string(lumivore_core::index::sql::kTokenSum) +
                                       "), 0) FROM usage u WHERE u.ts >= ?1"));
  statement.bind(1, since);
  LV_TRY(const bool row, statement.step());
  // A missing row counts as zero tokens, the same as the coalesce gives for no matching usage.
  return row ? statement.i64(0) : 0;
}

QuotaLeft current(const Quota& quota, std::int64_t now_s) { return {remaining_percent(quota, now_s), QuotaState::Current}; }

}  // namespace

double remaining_percent(const Quota& quota, std::int64_t now_s) {
  // A resets_at of zero or less means no known reset, so only used_percent counts; e.g. 42.5 used
  // leaves 57.5.
  if (quota.resets_at > 0 && now_s >= quota.resets_at) return 100;
  return 100 - quota.used_percent;
}

Result<TrayStatus> load_tray_status(lumivore_core::index::Reader& db, std::int64_t window_ms,
                                    const QuotaSnapshot& snapshot, std::int64_t now_ms) {
  namespace analysis = lumivore_core::analysis;
  const std::int64_t now_s = now_ms / 1000;
  // now_ms is UTC; the first bound of the local date's day is local midnight, the start of today's
  // range.
  const std::int64_t midnight = analysis::day_bounds(analysis::local_date(now_ms)).first;
  TrayStatus status;

  LV_TRY(const auto today, db.usage_by(lumivore_core::index::UsageDim::Total, midnight, kToTheEnd));
  if (!today.empty()) {
    const auto& total = today.front();
    status.today_tokens = total.input + total.output + total.cache_writes + total.cache_reads;
    status.today_cost = total.cost;
  }
  LV_TRY(status.recent_tokens, recent_tokens(db, now_ms - window_ms));

  if (snapshot.reads_codex) {
    LV_TRY(std::optional<Quota> chosen, db.quota(Agent::Codex));
    // The fetched reading wins only when strictly newer than the logs' row.
    if (snapshot.codex && (!chosen || snapshot.codex->ts > chosen->ts)) chosen = snapshot.codex;
    if (chosen) {
      status.codex_at = chosen->ts;
      status.codex = current(*chosen, now_s);
    }
  }

  LV_TRY(const auto live, db.live_sessions(now_ms - kLiveSinceMs, now_ms - kLiveSinceMs));
  status.rows = dashboard::group_sessions_by_project(live);

  if (snapshot.reads_claude && !snapshot.claude.empty()) {
    const Quota& week = snapshot.claude.back().week;
    status.claude = current(week, now_s);
    if (snapshot.claude_status.kind != ClaudeStatus::Kind::Ok) {
      auto last_use = db.last_use(Agent::Claude);
      // A non-Ok status marks the reading stale only if the agent was used strictly after it; an
      // unreadable last use counts as zero and so never marks it stale.
      if ((last_use ? *last_use : 0) > week.ts) status.claude.state = QuotaState::Stale;
    }
  }

  if (snapshot.reads_grok && snapshot.grok) {
    status.grok = current(*snapshot.grok, now_s);
    if (snapshot.grok_failed) status.grok.state = QuotaState::Stale;
  }
  return status;
}

}  // namespace lumivore::store
