/*
 * Builds one local day's bill. Usage rows by model and effort, leaving out the program's own runs,
 * are sorted by cost and grouped by agent in first-seen order. Each agent sums its rows and the
 * day sums all of them. Codex gets the quota points spent from index samples and Claude Code from
 * its history readings, and agents are sorted by cost last.
 */
#include "analysis/bill.h"

#include <algorithm>

#include "analysis/own_runs.h"
#include "quota/claude.h"
#include "analysis/quota.h"

namespace lumivore_core::analysis {
namespace {

// Eight days of earlier Codex readings give the level in force when the day
// began.
constexpr std::int64_t kCodexLookBack = 691200000;

// Keeps the weekly reading of every history entry taken before the day's end, in the order load()
// yields them.
std::vector<model::Quota> claude_readings_before(std::int64_t end) {
  std::vector<model::Quota> out;
  for (const quota::claude::Reading& r : quota::claude::load()) {
    if (r.week.ts < end) out.push_back(r.week);
  }
  return out;
}

// The points spent over [start, end), when a reading was taken before the
// day ended.
std::optional<double> spent(const std::vector<model::Quota>& readings, std::int64_t start, std::int64_t end) {
  // Only the first reading is checked against the end, so the readings are taken to be in time
  // order; none, or a first one at or after the end, means unknown.
  if (readings.empty() || readings.front().ts >= end) return std::nullopt;
  // Asks quota_use for one span of length end - start beginning at start; its single value is the
  // day's spend.
  const std::vector<double> use = analysis::quota_use(readings, start, end - start, 1);
  if (use.empty()) return std::nullopt;
  return use.front();
}

}  // namespace

Result<DayBill> load_bill(index::Reader& db, Date date) {
  const auto [start, end] = day_bounds(date);
  LV_TRY(std::vector<index::ModelEffort> rows, db.usage_by_model_effort(start, end, kWithoutOwnRuns));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const index::ModelEffort& a, const index::ModelEffort& b) { return a.cost > b.cost; });
  // An index error here, as in the usage query above, returns from load_bill.
  LV_TRY(const std::vector<model::Quota> codex, db.quota_samples(model::Agent::Codex, start - kCodexLookBack));
  std::vector<model::Quota> claude;
  // The history file is read only when some row belongs to Claude Code.
  if (std::any_of(rows.begin(), rows.end(), [](const index::ModelEffort& r) { return r.agent == model::Agent::Claude; })) {
    claude = claude_readings_before(end);
  }

  DayBill bill;
  for (index::ModelEffort& row : rows) {
    // A linear search, over one entry per agent.
    auto it = std::find_if(bill.agents.begin(), bill.agents.end(),
                           [&row](const AgentBill& b) { return b.agent == row.agent; });
    if (it == bill.agents.end()) {
      AgentBill b;
      b.agent = row.agent;
      if (row.agent == model::Agent::Codex) b.quota_spent = spent(codex, start, end);
      if (row.agent == model::Agent::Claude) b.quota_spent = spent(claude, start, end);
      // Agents are appended as first seen, so before the final sort they stand in the order of
      // their dearest row.
      it = bill.agents.insert(bill.agents.end(), std::move(b));
    }
    it->tokens += row.tokens;
    it->cost += row.cost;
    it->calls += row.calls;
    bill.tokens += row.tokens;
    bill.cost += row.cost;
    bill.calls += row.calls;
    // The row is moved only after its figures are added, and the rows keep dearest-first order
    // within each agent.
    it->models.push_back(std::move(row));
  }
  // stable_sort keeps first-seen order among agents of equal cost.
  std::stable_sort(bill.agents.begin(), bill.agents.end(),
                   [](const AgentBill& a, const AgentBill& b) { return a.cost > b.cost; });
  return bill;
}

}  // namespace lumivore_core::analysis
