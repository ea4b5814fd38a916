/*
 * Assembles the dashboard's DashData in one pass at a given UTC millisecond. It finds local
 * midnight and reads today's and yesterday's 5-minute token buckets. It groups live sessions,
 * keeps and orders the active agents, and reads the usage totals. Quota sources follow in a fixed
 * order: Agent::Codex, then Agent::Claude, then a Grok row. Each series-bearing source appends one
 * entry to five parallel lists through quota_series, so index i means the same source in all of
 * them. Any LV_TRY or LV_CHECK failure returns the error and drops the partial document.
 */
#include "dashboard/dash_data.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <span>

#include "analysis/days.h"
#include "analysis/quota.h"
#include "dashboard/dash_order.h"
#include "model/text.h"

namespace lumivore::dashboard {
namespace {

namespace core = lumivore_core;
using core::model::Quota;
using core::index::UsageDim;
using core::index::UsageTotal;

// Serves as the open upper bound for the "since midnight" usage queries.
constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
// Six fixed days before today's midnight, so the week window covers today plus six earlier days.
constexpr std::int64_t kWeekBackMs = 6 * kDayMs;

// Uses the same token definition that RankRow::tokens documents.
std::int64_t tokens_of(const UsageTotal& row) {
  return row.input + row.output + row.cache_writes + row.cache_reads;
}

// A null series, meaning the agent has no buckets, sums to 0.
double sum_of(const std::vector<double>* values) {
  return values ? std::accumulate(values->begin(), values->end(), 0.0) : 0.0;
}

// The returned pointer is only valid while the buckets map lives.
const std::vector<double>* series_of(const core::index::TokenBuckets& buckets, Agent agent) {
  auto it = buckets.find(agent);
  return it == buckets.end() ? nullptr : &it->second;
}

// An agent absent from the buckets gets kBuckets zeros, so its row still lines up with the others.
std::vector<double> series_or_zeros(const core::index::TokenBuckets& buckets, Agent agent) {
  const auto* values = series_of(buckets, agent);
  return values ? *values : std::vector<double>(kBuckets, 0.0);
}

// Consumes the rows and keeps the top kTopRows by tokens. The tests show that equal totals keep
// the query's order.
std::vector<RankRow> rank_rows(std::vector<UsageTotal>&& rows) {
  std::vector<RankRow> ranked;
  ranked.reserve(rows.size());
  for (UsageTotal& row : rows) ranked.push_back({std::move(row.key), tokens_of(row), row.cost});
  rank_and_cut(ranked, [](const RankRow& r) { return r.tokens; }, kTopRows);
  return ranked;
}

// The quota series of one source, appended to the document's parallel
// lists; `marks` are the quarter-hour and the hour marks.
struct Marks {
  // These are quarter-hour marks from today's midnight up to the load time, ending with that time
  // itself.
  std::vector<std::int64_t> quarters;
  // These are hourly marks from week_start up to the load time, ending with that time itself.
  std::vector<std::int64_t> hours;
};

// Every time without a known level, whether before, between or after known ones, takes the first
// known level. If no level is known, fallback_used is used instead. For example, levels {none, 40,
// none} give {60, 60, 60}.
std::vector<double> left_at(std::span<const Quota> samples, std::span<const std::int64_t> times, double fallback_used) {
  const auto levels = core::analysis::quota_level(samples, times);
  double fill = fallback_used;
  for (const auto& level : levels) {
    if (level) {
      fill = *level;
      break;
    }
  }
  std::vector<double> left;
  left.reserve(levels.size());
  for (const auto& level : levels) left.push_back(100 - level.value_or(fill));
  return left;
}

// Appends exactly one entry each to week_use, today_use, today_left, week_left and quota_now,
// which keeps the lists parallel. Project shares are added only when the cost query succeeds.
void quota_series(core::index::Reader& db, DashData& data, const Marks& marks, const Quota& current,
                  std::span<const Quota> samples, std::vector<QuotaShareRow>& shares) {
  // A failed cost query only leaves the source without project shares.
  if (auto costs = db.cost_points(current.agent, data.week_start - kDayMs)) {
    // An empty project path is named kUnassigned; any other path is reduced to its project name.
    for (auto& [path, points] : core::analysis::quota_by_project(samples, *costs, data.week_start)) {
      shares.push_back({path.empty() ? std::string(kUnassigned) : core::model::project_name(std::string_view(path)), current.agent, points});
    }
  }
  // The week series has 168 hourly values from week_start, and the today series has 24 from
  // day_start.
  data.week_use.push_back(core::analysis::quota_use(samples, data.week_start, kHourMs, 168));
  data.today_use.push_back(core::analysis::quota_use(samples, data.day_start, kHourMs, 24));
  data.today_left.push_back(left_at(samples, marks.quarters, current.used_percent));
  data.week_left.push_back(left_at(samples, marks.hours, current.used_percent));
  data.quota_now.push_back(current);
}

// Picks the newer of the stored and fetched readings. No reading at all is a success with nothing
// added. A failed quota or sample query fails the whole load.
core::Result<void> load_codex(core::index::Reader& db, const QuotaInputs& inputs, DashData& data, const Marks& marks,
                              std::int64_t now_s, std::vector<QuotaShareRow>& shares) {
  LV_TRY(auto stored, db.quota(Agent::Codex));
  const auto& fetched = inputs.codex;
  std::optional<Quota> current;
  if (stored && fetched) {
    // The comparison is strict, so a tie goes to the stored reading.
    current = fetched->ts > stored->ts ? *fetched : *stored;
  } else if (stored) {
    current = std::move(stored);
  } else if (fetched) {
    current = *fetched;
  }
  if (!current) return {};
  LV_TRY(auto samples, db.quota_samples(Agent::Codex, data.week_start - kDayMs));
  // Appends the current reading so the series end on it, unless a sample at the same time or later
  // already does.
  if (samples.empty() || samples.back().ts < current->ts) samples.push_back(*current);
  data.quota_rows.push_back({remaining_percent(*current, now_s), std::nullopt, std::nullopt, current->resets_at, false,
                             Agent::Codex});
  quota_series(db, data, marks, *current, samples, shares);
  return {};
}

// Returns a hint only when the agent was used after the latest reading's week timestamp. A missing
// last use counts as 0, which gives no hint. The caller guarantees that inputs.claude is not
// empty, since back() is read.
std::optional<std::string> claude_hint(core::index::Reader& db, const QuotaInputs& inputs) {
  auto last_use = db.last_use(Agent::Claude);
  const std::int64_t used = last_use ? *last_use : 0;
  // For example, use at 08:59 after an 08:00 reading gives a hint, while a reading at 09:30 gives
  // none.
  if (used <= inputs.claude.back().week.ts) return std::nullopt;
  switch (inputs.claude_status.kind) {
    case store::ClaudeStatus::Kind::NoLogin: return std::string(kClaudeLoginHint);
    case store::ClaudeStatus::Kind::Throttled:
    case store::ClaudeStatus::Kind::Failed: return inputs.claude_status.text;
    case store::ClaudeStatus::Kind::Ok: break;
  }
  return std::nullopt;
}

void load_claude(core::index::Reader& db, const QuotaInputs& inputs, DashData& data, const Marks& marks,
                 std::int64_t now_s, std::vector<QuotaShareRow>& shares) {
  // This check must come before claude_hint, which reads back().
  if (inputs.claude.empty()) return;
  const auto hint = claude_hint(db, inputs);
  // When the source is not read, nothing is appended, not even claude_since.
  if (!inputs.read_claude) return;
  const auto& last = inputs.claude.back();
  // The rows run in this order: the five-hour window if present, then the week, then the scoped
  // window if present. All of them carry the same hint.
  if (last.five_hour) {
    data.quota_rows.push_back(
        {remaining_percent(*last.five_hour, now_s), std::nullopt, hint, last.five_hour->resets_at, true, Agent::Claude});
  }
  data.quota_rows.push_back(
      {remaining_percent(last.week, now_s), std::nullopt, hint, last.week.resets_at, false, Agent::Claude});
  if (last.scoped) {
    data.quota_rows.push_back({remaining_percent(last.scoped->quota, now_s), last.scoped->model, hint,
                               last.scoped->quota.resets_at, false, Agent::Claude});
  }
  // Set only when the readings start after today's midnight, which marks that today's series begin
  // late.
  const std::int64_t first = inputs.claude.front().week.ts;
  if (first > data.day_start) data.claude_since = first;
  // Only the week windows feed the series, with last.week as the current reading.
  std::vector<Quota> weeks;
  weeks.reserve(inputs.claude.size());
  for (const auto& reading : inputs.claude) weeks.push_back(reading.week);
  quota_series(db, data, marks, last.week, weeks, shares);
}

}  // namespace

double remaining_percent(const Quota& quota, std::int64_t now_s) {
  // A resets_at of 0 or below never counts. For example, with used 30 and resets_at 100, now 99
  // gives 70 and now 100 gives 100.
  if (quota.resets_at > 0 && now_s >= quota.resets_at) return 100.0;
  return 100 - quota.used_percent;
}

std::vector<std::int64_t> time_marks(std::int64_t start, std::int64_t width, std::int64_t end) {
  std::vector<std::int64_t> marks;
  // Reserves one slot per step plus room for the closing end.
  if (width > 0 && end > start) marks.reserve(static_cast<std::size_t>((end - start) / width + 2));
  // A width of 0 or less, or a start at or after the end, adds no steps, so the result is just
  // {end}.
  for (std::int64_t mark = start; width > 0 && mark < end; mark += width) marks.push_back(mark);
  marks.push_back(end);
  return marks;
}

core::Result<DashData> load_dashboard_data(core::index::Reader& db, const QuotaInputs& inputs, std::int64_t now) {
  DashData data;
  // Local midnight by the process's time zone; everything "today" is measured from this t0.
  const std::int64_t t0 = core::analysis::day_bounds(core::analysis::local_date(now)).first;
  data.day_start = t0;
  // resets_at is compared in seconds, so the millisecond time is cut down to seconds.
  const std::int64_t now_s = now / 1000;

  LV_TRY(auto today, db.token_buckets(t0, t0 + kDayMs, kBucketMs));
  LV_TRY(auto yesterday, db.token_buckets(t0 - kDayMs, t0, kBucketMs));

  LV_TRY(auto sessions, db.live_sessions(t0, t0));
  data.live = group_sessions_by_project(sessions);
  for (LiveRow& row : data.live) {
    // The kNoProject label is kept as it is, and every other label is turned into a project name.
    if (row.label != kNoProject) row.label = core::model::project_name(std::string_view(row.label));
  }
  // The sort is stable, so rows with equal last_active keep their grouped order.
  stable_insertion_sort(data.live, [](const LiveRow& a, const LiveRow& b) { return a.last_active > b.last_active; });

  // The running flags and sums are taken once, so the sort reads no clock.
  std::vector<AgentKey> active;
  // The running flags use strict less-than against kRunningMs. The tests pin the edge: 119,999 ms
  // counts as running and 120,000 does not.
  for (const Agent agent : Agent::all()) {
    const bool running = std::any_of(data.live.begin(), data.live.end(), [&](const LiveRow& row) {
      return row.agent == agent && now - row.last_active < kRunningMs;
    });
    const double today_sum = sum_of(series_of(today, agent));
    if (agent_is_active(today_sum, sum_of(series_of(yesterday, agent)), running)) {
      active.push_back({agent, running, today_sum});
    }
  }
  // order_agents decides the order; today_series, yesterday_series and today_cost then follow it
  // index by index.
  data.agents = order_agents(std::move(active));
  for (const Agent agent : data.agents) {
    data.today_series.push_back(series_or_zeros(today, agent));
    data.yesterday_series.push_back(series_or_zeros(yesterday, agent));
  }

  LV_TRY(auto by_agent, db.usage_by(UsageDim::Agent, t0, kEnd));
  for (const Agent agent : data.agents) {
    // Rows are matched by agent id, and an agent with no usage row today gets a cost of 0.
    auto row = std::find_if(by_agent.begin(), by_agent.end(), [&](const UsageTotal& r) { return r.key == agent.id(); });
    data.today_cost.push_back(row == by_agent.end() ? 0.0 : row->cost);
  }

  LV_TRY(auto total, db.usage_by(UsageDim::Total, t0, kEnd));
  // An empty total leaves the token, cost and call counts at 0.
  if (!total.empty()) {
    data.today_tokens = tokens_of(total.front());
    data.today_cost_total = total.front().cost;
    data.today_calls = total.front().calls;
  }

  data.week_start = t0 - kWeekBackMs;
  const Marks marks{time_marks(t0, kQuarterMs, now), time_marks(data.week_start, kHourMs, now)};

  std::vector<QuotaShareRow> shares;
  // Only the load_codex path can fail the load here; the Claude part returns nothing, and the Grok
  // part only adds a row.
  if (inputs.read_codex) {
    LV_CHECK(load_codex(db, inputs, data, marks, now_s, shares));
  }
  load_claude(db, inputs, data, marks, now_s, shares);
  // The Grok source adds a row but no series, so it never appears in quota_now or the parallel
  // lists.
  if (inputs.read_grok && inputs.grok) {
    data.quota_rows.push_back({remaining_percent(*inputs.grok, now_s), std::nullopt,
                               inputs.grok_failed ? std::optional<std::string>(kGrokNote) : std::nullopt,
                               inputs.grok->resets_at, false, Agent::Grok});
  }

  // Fixed buckets from midnight would be an hour off on a clock-change day.
  data.bucket_now = static_cast<std::size_t>(std::clamp<std::int64_t>((now - t0) / kBucketMs, 0, kBuckets - 1));

  LV_TRY(auto models, db.usage_by(UsageDim::Model, t0, kEnd));
  data.top_models = rank_rows(std::move(models));
  LV_TRY(auto projects, db.usage_by(UsageDim::Project, t0, kEnd));
  for (RankRow& row : rank_rows(std::move(projects))) {
    // The index's kUnknownKey becomes an empty path named kNoProject.
    std::string path = row.name == kUnknownKey ? std::string() : std::move(row.name);
    std::string name = path.empty() ? std::string(kNoProject) : core::model::project_name(std::string_view(path));
    data.top_projects.push_back({std::move(path), std::move(name), row.tokens, row.cost});
  }
  LV_TRY(data.recent_calls, db.recent_calls(kRecentCalls));

  // Shares from both sources are ranked together by points and cut to kTopRows.
  rank_and_cut(shares, [](const QuotaShareRow& r) { return r.points; }, kTopRows);
  data.quota_shares = std::move(shares);
  return data;
}

}  // namespace lumivore::dashboard
