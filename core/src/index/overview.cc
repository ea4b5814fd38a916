// The overview's groupings: sums are taken in SQL wherever rows can be
// grouped (usage per session, agent, model and day; messages per minute and
// kind); only the range's prompts come back one by one.
#include <string>

#include "index/reader.h"
#include "index/sql.h"
#include "model/pricing.h"

namespace lumivore_core::index {
namespace {

using sqlite::Statement;

// Tokens the call did not take from the cache: input, output and both cache writes; becomes
// UsageGroup::fresh.
constexpr std::string_view kFreshSum = "(u.input + u.output + u.cache_write_5m + u.cache_write_1h)";
// What the call read, leaving out output: input, both cache writes and cache reads; becomes
// PricedCall::context_tokens.
constexpr std::string_view kContextSum = "(u.input + u.cache_write_5m + u.cache_write_1h + u.cache_read)";

// Calls and messages of families whose top-level session is hidden are
// left out; so are internal sessions' messages.
std::string usage_filter() {
  // Starts at FROM so callers append it after their SELECT list; ?1 and ?2 give the half-open
  // range [from, to).
  return "FROM usage u WHERE u.ts >= ?1 AND u.ts < ?2 AND u.session_key NOT IN (" + sql::hidden_family_keys() + ")";
}
std::string message_filter() {
  // On top of the hidden families, the UNION adds the keys of every session whose kind is
  // 'internal'.
  return "FROM messages x WHERE x.ts >= ?1 AND x.ts < ?2 AND x.session_key NOT IN (" + sql::hidden_family_keys() +
         " UNION SELECT key FROM sessions WHERE kind = 'internal')";
}

// Binds from to ?1 and to to ?2. Texts refer to the range only by those numbers, so a reused ?1
// (range_sessions uses it twice) needs no extra binding.
Result<Statement> prepare_range(sqlite::Connection& c, const std::string& text, std::int64_t from, std::int64_t to) {
  LV_TRY(Statement stmt, c.prepare(text));
  stmt.bind_all(from, to);
  return stmt;
}

}  // namespace

Result<std::vector<SessionTree>> Reader::session_trees() {
  LV_TRY(sqlite::Connection * c, conn());
  // Reads every row of sessions, with no range or visibility filter. A session without a parent
  // becomes its own root; otherwise the root is its direct parent_key.
  LV_TRY(Statement stmt, c->prepare("SELECT s.key, coalesce(s.parent_key, s.key), " + sql::usage_project("s") +
                                    " FROM sessions s"));
  return sql::collect(stmt, [](const Statement& row) -> Result<SessionTree> {
    SessionTree t;
    LV_TRY(t.key, sql::text(row, 0));
    LV_TRY(t.root, sql::text(row, 1));
    LV_TRY(t.project, sql::text(row, 2));
    return t;
  });
}

Result<std::vector<UsageGroup>> Reader::usage_groups(std::int64_t from, std::int64_t to) {
  LV_TRY(sqlite::Connection * c, conn());
  const std::string cost = pricing::cost_sql("u.");
  // ts / 1000 turns epoch ms into seconds for date(), which returns the local YYYY-MM-DD. The cost
  // expression is evaluated per call, so sum gives cost and max gives top_cost. min and max of ts
  // bound the group for a later priciest_call.
  const std::string text = "SELECT u.session_key, u.agent, u.model, date(u.ts / 1000, 'unixepoch', 'localtime'), "
                           "count(*), sum(" +
                           std::string(sql::kTokenSum) + "), sum(" + std::string(kFreshSum) +
                           "), sum(u.cache_read), sum(" + cost + "), min(u.ts), max(u.ts), max(" + cost + ") " +
                           usage_filter() + " GROUP BY 1, 2, 3, 4";
  LV_TRY(Statement stmt, prepare_range(*c, text, from, to));
  return sql::collect(stmt, [](const Statement& row) -> Result<UsageGroup> {
    UsageGroup g;
    LV_TRY(g.session_key, sql::text(row, 0));
    LV_TRY(g.agent, sql::text(row, 1));
    LV_TRY(g.model, sql::text(row, 2));
    LV_TRY(g.day, sql::text(row, 3));
    LV_TRY(g.calls, sql::i64(row, 4));
    LV_TRY(g.tokens, sql::i64(row, 5));
    LV_TRY(g.fresh, sql::i64(row, 6));
    LV_TRY(g.cache_read, sql::i64(row, 7));
    LV_TRY(g.cost, sql::f64(row, 8));
    LV_TRY(g.first, sql::i64(row, 9));
    LV_TRY(g.last, sql::i64(row, 10));
    LV_TRY(g.top_cost, sql::f64(row, 11));
    return g;
  });
}

Result<std::int64_t> Reader::token_total(std::int64_t from, std::int64_t to) {
  LV_TRY(sqlite::Connection * c, conn());
  // sum over no rows is NULL, so coalesce makes an empty range return 0 rather than failing in
  // sql::i64.
  const std::string text = "SELECT coalesce(sum(" + std::string(sql::kTokenSum) + "), 0) " + usage_filter();
  LV_TRY(Statement stmt, prepare_range(*c, text, from, to));
  LV_TRY(const bool row, stmt.step());
  // An aggregate without GROUP BY always yields one row; this only guards against a step that
  // returns none.
  if (!row) return fail("no row");
  return sql::i64(stmt, 0);
}

Result<std::optional<PricedCall>> Reader::priciest_call(std::string_view session_key, std::string_view model,
                                                        std::int64_t first, std::int64_t last) {
  LV_TRY(sqlite::Connection * c, conn());
  // Looks up one session and model directly, without the hidden filter. Both bounds are inclusive
  // so that a UsageGroup's first and last, taken by min and max, find their own calls. ORDER BY 3
  // sorts on the cost column.
  const std::string text = "SELECT u.ts, " + std::string(kContextSum) + ", " + pricing::cost_sql("u.") +
                           " FROM usage u WHERE u.session_key = ?1 AND u.model = ?2 AND u.ts >= ?3 AND u.ts <= ?4 "
                           "ORDER BY 3 DESC LIMIT 1";
  LV_TRY(Statement stmt, c->prepare(text));
  stmt.bind_all(session_key, model, first, last);
  // sql::first returns none when no call matches.
  return sql::first(stmt, [](const Statement& row) -> Result<PricedCall> {
    PricedCall call;
    LV_TRY(call.ts, sql::i64(row, 0));
    LV_TRY(call.context_tokens, sql::i64(row, 1));
    LV_TRY(call.cost, sql::f64(row, 2));
    return call;
  });
}

Result<std::vector<RangeSession>> Reader::range_sessions(std::int64_t from, std::int64_t to) {
  LV_TRY(sqlite::Connection * c, conn());
  // A session overlaps the range when it was updated at or after from and created before to. The
  // child count is limited only by from, so children updated after to still count.
  const std::string text =
      "SELECT s.key, s.agent, s.project_path, s.created_at, s.updated_at, "
      "(SELECT count(*) FROM sessions c WHERE c.parent_key = s.key AND c.updated_at >= ?1) "
      "FROM sessions s WHERE s.kind = 'main' AND (s.user_msgs > 0 OR s.assistant_msgs > 0) "
      "AND s.updated_at >= ?1 AND s.created_at < ?2 AND " +
      sql::visible("s");
  LV_TRY(Statement stmt, prepare_range(*c, text, from, to));
  return sql::collect(stmt, [](const Statement& row) -> Result<RangeSession> {
    RangeSession s;
    LV_TRY(s.key, sql::text(row, 0));
    LV_TRY(s.agent, sql::text(row, 1));
    LV_TRY(s.project, sql::text(row, 2));
    LV_TRY(s.created, sql::i64(row, 3));
    LV_TRY(s.updated, sql::i64(row, 4));
    LV_TRY(s.children, sql::i64(row, 5));
    return s;
  });
}

Result<std::vector<MinuteKinds>> Reader::message_minutes(std::int64_t from, std::int64_t to) {
  LV_TRY(sqlite::Connection * c, conn());
  // Integer division turns ms into epoch minutes; ts 125000 gives minute 2. errors is the sum of
  // is_error within each minute and kind. Rows are ordered by minute only, so kinds within a
  // minute come in no set order.
  const std::string text =
      "SELECT x.ts / 60000, x.kind, count(*), sum(x.is_error) " + message_filter() + " GROUP BY 1, 2 ORDER BY 1";
  LV_TRY(Statement stmt, prepare_range(*c, text, from, to));
  return sql::collect(stmt, [](const Statement& row) -> Result<MinuteKinds> {
    MinuteKinds m;
    LV_TRY(m.minute, sql::i64(row, 0));
    LV_TRY(m.kind, sql::text(row, 1));
    LV_TRY(m.count, sql::i64(row, 2));
    LV_TRY(m.errors, sql::i64(row, 3));
    return m;
  });
}

Result<std::vector<PromptAt>> Reader::prompts_between(std::int64_t from, std::int64_t to) {
  LV_TRY(sqlite::Connection * c, conn());
  // Same filter as message_minutes, narrowed to the rows sql::prompt accepts, in time order.
  const std::string text = "SELECT x.ts, x.session_key " + message_filter() + " AND " + sql::prompt("x") + " ORDER BY x.ts";
  LV_TRY(Statement stmt, prepare_range(*c, text, from, to));
  return sql::collect(stmt, [](const Statement& row) -> Result<PromptAt> {
    PromptAt p;
    LV_TRY(p.ts, sql::i64(row, 0));
    LV_TRY(p.session_key, sql::text(row, 1));
    return p;
  });
}

// The same visibility rule as every list: a session the user hid stays
// hidden, one the user chose to show is shown even when a script ran it.
Result<std::vector<std::string>> Reader::period_sessions(std::int64_t from, std::int64_t to,
                                                         std::optional<model::Agent> agent, std::int64_t limit) {
  LV_TRY(sqlite::Connection * c, conn());
  // Unlike range_sessions, this needs a user message; assistant-only sessions are left out.
  const std::string text = "SELECT s.key FROM sessions s WHERE s.kind = 'main' AND s.user_msgs > 0 AND " +
                           sql::visible("s") +
                           " AND s.updated_at >= ?1 AND s.created_at < ?2 AND (?3 IS NULL OR s.agent = ?3) "
                           "ORDER BY s.updated_at DESC LIMIT ?4";
  // Prepared directly rather than through prepare_range because it binds four parameters. A null
  // ?3 from sql::agent_param drops the agent test, and ?4 caps the rows.
  LV_TRY(Statement stmt, c->prepare(text));
  stmt.bind_all(from, to, sql::agent_param(agent), limit);
  return sql::collect(stmt, [](const Statement& row) { return sql::text(row, 0); });
}

}  // namespace lumivore_core::index
