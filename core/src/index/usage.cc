// Usage, cost and quota queries. Grouping, summing and pricing mostly
// happen in SQLite, so one row per group crosses into the program; the cost
// of a call is the pricing table's SQL expression over the usage row `u`.
// Grouped queries price each (group, model) sum once instead of every row:
// a cost is linear in the token columns of one model, and the expression's
// forty pattern matches per row were most of the query's time. The totals
// by dimension are summed in the program (index/usage_groups.h), and the
// range reports read the rollup's quarter-hour sums where they can
// (index/usage_source.h).
#include <string>

#include "index/reader.h"
#include "index/rollup.h"
#include "index/sql.h"
#include "index/usage_groups.h"
#include "index/usage_source.h"
#include "model/pricing.h"
#include "model/text.h"

namespace lumivore_core::index {
namespace {

using sqlite::Statement;

// The sums of the token columns under their own names, so that the cost
// expression over `u.` reads them as it reads a usage row.
constexpr std::string_view kTokenSums =
    "count(*) AS calls, sum(u.input) AS input, sum(u.output) AS output, sum(u.cache_write_5m) AS cache_write_5m, "
    "sum(u.cache_write_1h) AS cache_write_1h, sum(u.cache_read) AS cache_read, sum(u.reasoning) AS reasoning";

// The same sums over a call source, whose rows may each hold many calls.
constexpr std::string_view kSourceSums =
    "sum(u.calls) AS calls, sum(u.input) AS input, sum(u.output) AS output, sum(u.cache_write_5m) AS cache_write_5m, "
    "sum(u.cache_write_1h) AS cache_write_1h, sum(u.cache_read) AS cache_read, sum(u.reasoning) AS reasoning";

Result<model::Agent> agent_at(const Statement& row, int col) {
  LV_TRY(const std::string id, sql::text(row, col));
  return model::Agent::parse(id).value_or(model::Agent::Claude);
}

// The columns of a call: session key, parent key, ts, model, input, output,
// cache writes, cache reads, cost, reasoning.
std::string select_calls(std::string_view parent_key_column) {
  return "SELECT u.session_key, " + std::string(parent_key_column) +
         ", u.ts, u.model, u.input, u.output, u.cache_write_5m + u.cache_write_1h, u.cache_read, " +
         pricing::cost_sql("u.") + ", u.reasoning ";
}

Result<UsageCall> call_from_row(const Statement& row) {
  UsageCall c;
  LV_TRY(c.session_key, sql::text(row, 0));
  LV_TRY(c.parent_key, sql::opt_text(row, 1));
  LV_TRY(c.ts, sql::i64(row, 2));
  LV_TRY(c.model, sql::text(row, 3));
  LV_TRY(c.input, sql::i64(row, 4));
  LV_TRY(c.output, sql::i64(row, 5));
  LV_TRY(c.cache_writes, sql::i64(row, 6));
  LV_TRY(c.cache_reads, sql::i64(row, 7));
  LV_TRY(c.cost, sql::f64(row, 8));
  LV_TRY(c.reasoning, sql::i64(row, 9));
  return c;
}

Result<model::Quota> quota_from_row(const Statement& row, model::Agent agent, bool with_plan) {
  model::Quota q;
  q.agent = agent;
  int col = 0;
  LV_TRY(q.ts, sql::i64(row, col++));
  if (with_plan) {
    LV_TRY(q.plan, sql::text(row, col++));
  }
  LV_TRY(q.used_percent, sql::f64(row, col++));
  LV_TRY(q.window_minutes, sql::i64(row, col++));
  LV_TRY(q.resets_at, sql::i64(row, col++));
  return q;
}

// The bucket count of token_buckets, or why there is none. `to` before
// `from` gives no buckets; everything else that is not a plain count (a
// step that would divide by zero or flip the sign, a span beyond 64 bits,
// or more buckets than a chart can use) is refused before anything is
// allocated.
Result<std::int64_t> bucket_count(std::int64_t from, std::int64_t to, std::int64_t step) {
  if (step < 1) return fail("token buckets need a step of at least 1 ms, not " + std::to_string(step));
  std::int64_t span = 0;
  if (__builtin_sub_overflow(to, from, &span)) {
    return fail("token buckets: the span from " + std::to_string(from) + " to " + std::to_string(to) +
                " does not fit in 64 bits");
  }
  const std::int64_t n = span < 0 ? 0 : span / step;
  if (n > kMaxTokenBuckets) {
    return fail("token buckets: " + std::to_string(n) + " buckets asked for, at most " +
                std::to_string(kMaxTokenBuckets));
  }
  return n;
}

// A top-level session with its last update and its sub-agents updated
// since the active-since time.
struct Family {
  std::string top;
  std::int64_t updated_at = 0;
  std::int64_t subagents = 0;
};

Result<Family> family_from_row(const Statement& row) {
  Family f;
  LV_TRY(f.top, sql::text(row, 0));
  LV_TRY(f.updated_at, sql::i64(row, 1));
  LV_TRY(f.subagents, sql::i64(row, 2));
  return f;
}

}  // namespace

Result<std::vector<UsageTotal>> Reader::usage_by(UsageDim dim, std::int64_t from, std::int64_t to,
                                           const sql::Scope& scope) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(const CallSource source, call_source(*c, from, to));
  LV_TRY(std::vector<std::vector<UsageTotal>> each, grouped_usage(*c, std::span(&dim, 1), source, scope));
  return std::move(each.front());
}

Result<std::vector<std::vector<UsageTotal>>> Reader::usage_by_each(std::span<const UsageDim> dims, std::int64_t from,
                                                                   std::int64_t to, const sql::Scope& scope) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(const CallSource source, call_source(*c, from, to));
  return grouped_usage(*c, dims, source, scope);
}

Result<std::vector<ModelEffort>> Reader::usage_by_model_effort(std::int64_t from, std::int64_t to,
                                                         const sql::Scope& scope) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(const CallSource source, call_source(*c, from, to));
  // One group per agent, model and effort: priced once each.
  const std::string sql =
      "SELECT u.agent, u.model, u.effort, " + std::string(sql::kTokenSum) + ", " +
      pricing::cost_sql("u.") +
      ", u.calls, u.input, u.output, u.cache_write_5m + u.cache_write_1h, u.cache_read FROM (SELECT u.agent AS agent, "
      "u.model AS model, u.effort AS effort, " + std::string(kSourceSums) + " FROM " + source.sql + " WHERE true" +
      sql::own_run_exclusion(scope, "u.session_key") + " GROUP BY 1, 2, 3) u ORDER BY 4 DESC";
  LV_TRY(Statement stmt, c->cached(sql));
  source.bind(stmt);
  return sql::collect(stmt, [](const Statement& row) -> Result<ModelEffort> {
    ModelEffort e;
    LV_TRY(e.agent, agent_at(row, 0));
    LV_TRY(e.model, sql::text(row, 1));
    LV_TRY(e.effort, sql::text(row, 2));
    LV_TRY(e.tokens, sql::i64(row, 3));
    LV_TRY(e.cost, sql::f64(row, 4));
    LV_TRY(e.calls, sql::i64(row, 5));
    LV_TRY(e.input, sql::i64(row, 6));
    LV_TRY(e.output, sql::i64(row, 7));
    LV_TRY(e.cache_writes, sql::i64(row, 8));
    LV_TRY(e.cache_reads, sql::i64(row, 9));
    return e;
  });
}

Result<std::unordered_map<std::string, SessionUsage>> Reader::session_usage(std::span<const std::string> keys,
                                                                        bool fold_children) {
  std::unordered_map<std::string, SessionUsage> usage;
  if (keys.empty()) return usage;
  std::string list;
  for (std::size_t i = 0; i < keys.size(); ++i) list += i == 0 ? "?" : ",?";
  // The children are found through the parent index first: a condition on
  // the joined row's parent would walk every usage row.
  const std::string condition = fold_children ? "u.session_key IN (" + list +
                                                    ") OR u.session_key IN (SELECT c.key FROM sessions c "
                                                    "WHERE c.parent_key IN (" + list + "))"
                                              : "u.session_key IN (" + list + ")";
  const std::string_view group = fold_children ? "coalesce(s.parent_key, u.session_key)" : "u.session_key";
  LV_TRY(sqlite::Connection * c, conn());
  // The rollup's rows sum to the same integers as the calls, and a long
  // list finds them with one pass over far fewer rows than its look-ups
  // into the calls take.
  LV_TRY(const bool rolled_up, rollup::ready(*c));
  const std::string_view source = rolled_up ? "usage_rollup u" : "usage u";
  const std::string_view sums = rolled_up ? kSourceSums : kTokenSums;
  // Priced once per (session, model) sum, as the grouped totals are.
  const std::string sql = "SELECT k, sum(" + std::string(sql::kTokenSum) + "), sum(" + pricing::cost_sql("u.") +
                          ") FROM (SELECT " + std::string(group) + " AS k, u.model AS model, " + std::string(sums) +
                          " FROM " + std::string(source) +
                          (fold_children ? " LEFT JOIN sessions s ON s.key = u.session_key" : "") + " WHERE " +
                          condition + " GROUP BY 1, 2) u GROUP BY 1";
  // Not cached: the text changes with the number of keys.
  LV_TRY(Statement stmt, c->prepare(sql));
  const int n = static_cast<int>(keys.size());
  for (int i = 0; i < n; ++i) {
    stmt.bind(i + 1, keys[i]);
    if (fold_children) stmt.bind(n + i + 1, keys[i]);
  }
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) return usage;
    LV_TRY(std::string key, sql::text(stmt, 0));
    LV_TRY(const std::int64_t tokens, sql::i64(stmt, 1));
    LV_TRY(const double cost, sql::f64(stmt, 2));
    usage.insert_or_assign(std::move(key), SessionUsage{.tokens = tokens, .cost = cost});
  }
}

Result<std::unordered_map<std::string, double>> Reader::session_costs(std::span<const std::string> keys) {
  LV_TRY(const auto usage, session_usage(keys, true));
  std::unordered_map<std::string, double> costs;
  costs.reserve(usage.size());
  for (const auto& [key, u] : usage) costs.emplace(key, u.cost);
  return costs;
}

Result<std::vector<UsageCall>> Reader::session_calls(std::string_view session_key) {
  const std::string sql = select_calls("NULL") + "FROM usage u WHERE u.session_key = ?1 ORDER BY u.ts";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, session_key);
  return sql::collect(stmt, call_from_row);
}

Result<std::vector<UsageCall>> Reader::usage_calls_between(std::int64_t from, std::int64_t to,
                                                     const sql::Scope& scope) {
  const std::string sql = select_calls("s.parent_key") +
                          "FROM usage u LEFT JOIN sessions s ON s.key = u.session_key "
                          "WHERE u.ts >= ?1 AND u.ts < ?2" +
                          sql::own_run_exclusion(scope, "u.session_key") + " ORDER BY u.ts";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, from).bind(2, to);
  return sql::collect(stmt, call_from_row);
}

Result<TokenBuckets> Reader::token_buckets(std::int64_t from, std::int64_t to, std::int64_t step) {
  LV_TRY(const std::int64_t n, bucket_count(from, to, step));
  TokenBuckets buckets;
  for (model::Agent agent : model::Agent::all()) buckets.emplace(agent, std::vector<double>(n, 0.0));
  if (n == 0) return buckets;
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt,
         c->cached("SELECT u.agent, (u.ts - ?1) / ?3, sum" + std::string(sql::kTokenSum) +
                   " FROM usage u WHERE u.ts >= ?1 AND u.ts < ?2 GROUP BY 1, 2"));
  stmt.bind(1, from).bind(2, to).bind(3, step);
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) return buckets;
    LV_TRY(const std::string id, sql::text(stmt, 0));
    LV_TRY(const std::int64_t index, sql::i64(stmt, 1));
    LV_TRY(const double tokens, sql::f64(stmt, 2));
    // An unknown agent is dropped here rather than read as Claude, and the
    // last, partial bucket (index n) is not shown.
    const std::optional<model::Agent> agent = model::Agent::parse(id);
    if (!agent || index < 0 || index >= n) continue;
    buckets[*agent][static_cast<std::size_t>(index)] += tokens;
  }
}

Result<std::vector<model::CostPoint>> Reader::cost_points(model::Agent agent, std::int64_t since) {
  const std::string sql = "SELECT u.ts, coalesce(" + sql::usage_project("s") + ", ''), " + pricing::cost_sql("u.") +
                          " FROM usage u LEFT JOIN sessions s ON s.key = u.session_key "
                          "WHERE u.agent = ?1 AND u.ts >= ?2 ORDER BY u.ts";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, agent.id()).bind(2, since);
  return sql::collect(stmt, [](const Statement& row) -> Result<model::CostPoint> {
    model::CostPoint p;
    LV_TRY(p.ts, sql::i64(row, 0));
    LV_TRY(p.project, sql::text(row, 1));
    LV_TRY(p.cost, sql::f64(row, 2));
    return p;
  });
}

Result<std::vector<RecentCall>> Reader::recent_calls(std::int64_t limit) {
  const std::string sql =
      "SELECT u.ts, u.agent, u.model, coalesce(" + sql::usage_project("s") +
      ", ''), u.input + u.cache_write_5m + u.cache_write_1h, u.output, u.cache_read, " +
      pricing::cost_sql("u.") +
      " FROM usage u LEFT JOIN sessions s ON s.key = u.session_key ORDER BY u.ts DESC LIMIT ?";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, limit);
  return sql::collect(stmt, [](const Statement& row) -> Result<RecentCall> {
    RecentCall r;
    LV_TRY(r.ts, sql::i64(row, 0));
    LV_TRY(r.agent, agent_at(row, 1));
    LV_TRY(r.model, sql::text(row, 2));
    LV_TRY(const std::string project_path, sql::text(row, 3));
    r.project = model::project_name(std::string_view(project_path));
    LV_TRY(r.input, sql::i64(row, 4));
    LV_TRY(r.output, sql::i64(row, 5));
    LV_TRY(r.cache_reads, sql::i64(row, 6));
    LV_TRY(r.cost, sql::f64(row, 7));
    return r;
  });
}

Result<std::vector<LiveSession>> Reader::live_sessions(std::int64_t active_since, std::int64_t counted_since) {
  LV_TRY(sqlite::Connection * c, conn());
  std::vector<Family> families;
  {
    LV_TRY(Statement stmt, c->cached("SELECT coalesce(s.parent_key, s.key) AS top, max(s.updated_at), "
                                     "sum(s.parent_key IS NOT NULL) FROM sessions s "
                                     "WHERE s.updated_at >= ?1 AND s.kind != 'internal' "
                                     "AND (s.user_msgs > 0 OR s.assistant_msgs > 0) "
                                     "GROUP BY top ORDER BY max(s.updated_at) DESC"));
    stmt.bind(1, active_since);
    LV_TRY(families, sql::collect(stmt, family_from_row));
  }
  LV_TRY(Statement totals,
         c->cached("SELECT coalesce(sum(" + std::string(sql::kTokenSum) + "), 0), "
                   "count(*) FROM usage u JOIN sessions s ON s.key = u.session_key "
                   "WHERE u.ts >= ?1 AND coalesce(s.parent_key, s.key) = ?2"));
  std::vector<LiveSession> live;
  for (Family& f : families) {
    LV_TRY(std::optional<model::SessionInfo> top, session(f.top));
    if (!top) continue;
    totals.bind(1, counted_since).bind(2, f.top);
    LV_TRY(const bool row, totals.step());
    LiveSession s{.session = std::move(*top), .updated_at = f.updated_at, .subagents = f.subagents};
    if (row) {
      LV_TRY(s.tokens, sql::i64(totals, 0));
      LV_TRY(s.calls, sql::i64(totals, 1));
    }
    totals.reset();
    live.push_back(std::move(s));
  }
  return live;
}

Result<std::int64_t> Reader::last_use(model::Agent agent) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached("SELECT max(ts) FROM main.usage WHERE agent = ?1"));
  stmt.bind(1, agent.id());
  LV_TRY(const std::optional<std::optional<std::int64_t>> last,
         sql::first(stmt, [](const Statement& row) { return sql::opt_i64(row, 0); }));
  return last ? last->value_or(0) : 0;
}

Result<std::optional<model::Quota>> Reader::quota(model::Agent agent) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt,
         c->cached("SELECT ts, plan, used_percent, window_minutes, resets_at FROM quota WHERE agent = ?"));
  stmt.bind(1, agent.id());
  return sql::first(stmt, [agent](const Statement& row) { return quota_from_row(row, agent, true); });
}

Result<std::vector<model::Quota>> Reader::quota_samples(model::Agent agent, std::int64_t since) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached("SELECT ts, used_percent, window_minutes, resets_at FROM quota_samples "
                                   "WHERE agent = ?1 AND ts >= ?2 ORDER BY ts"));
  stmt.bind(1, agent.id()).bind(2, since);
  return sql::collect(stmt, [agent](const Statement& row) { return quota_from_row(row, agent, false); });
}

}  // namespace lumivore_core::index
