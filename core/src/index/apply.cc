// The batch writer: every change to the index's data goes through here, on
// the scanner's read-write connection, which has no filtered views and so
// sees and writes every agent's rows.
#include <limits>
#include <string>

#include "index/writer.h"

namespace lumivore_core::index {
namespace {

using model::FileDelta;

constexpr std::string_view kDeleteFts =
    "INSERT INTO messages_fts(messages_fts, rowid, text) "
    "SELECT 'delete', id, text FROM messages WHERE session_key = ?1 AND kind IN ('user','assistant') AND id < ?2";
constexpr std::string_view kDeleteMessages = "DELETE FROM messages WHERE session_key = ?1";
constexpr std::string_view kResetCounts = "UPDATE sessions SET user_msgs = 0, assistant_msgs = 0 WHERE key = ?1";

// Titles and kind follow the latest delta that states them; the first prompt
// and native id keep the first non-empty value; counters accumulate; the
// creation time keeps the earliest known time and the update time the
// latest. The project path is replaced only when empty or when the session
// moved (?18).
constexpr std::string_view kUpsertSession =
    "INSERT INTO sessions (key, agent, native_id, parent_key, kind, custom_title, ai_title, first_prompt, "
    "project_path, git_branch, model, source, created_at, updated_at, user_msgs, assistant_msgs, file_path) "
    "VALUES (?1, ?2, ?3, ?4, coalesce(?5, 'main'), coalesce(?6, ''), coalesce(?7, ''), coalesce(?8, ''), "
    "coalesce(?9, ''), ?10, ?11, ?12, coalesce(?13, 0), coalesce(?14, 0), ?15, ?16, ?17) "
    "ON CONFLICT(key) DO UPDATE SET "
    "native_id = CASE WHEN sessions.native_id = '' THEN excluded.native_id ELSE sessions.native_id END, "
    "parent_key = coalesce(?4, sessions.parent_key), "
    "kind = coalesce(?5, sessions.kind), "
    "custom_title = coalesce(?6, sessions.custom_title), "
    "ai_title = coalesce(?7, sessions.ai_title), "
    "first_prompt = CASE WHEN sessions.first_prompt = '' THEN excluded.first_prompt ELSE sessions.first_prompt END, "
    "project_path = CASE WHEN ?9 IS NULL THEN sessions.project_path "
    "WHEN sessions.project_path = '' OR ?18 = 1 THEN ?9 ELSE sessions.project_path END, "
    "git_branch = coalesce(?10, sessions.git_branch), "
    "model = coalesce(?11, sessions.model), "
    "source = coalesce(?12, sessions.source), "
    "created_at = CASE WHEN ?13 IS NULL THEN sessions.created_at WHEN sessions.created_at = 0 THEN ?13 "
    "ELSE min(sessions.created_at, ?13) END, "
    "updated_at = max(sessions.updated_at, coalesce(?14, 0)), "
    "user_msgs = sessions.user_msgs + ?15, "
    "assistant_msgs = sessions.assistant_msgs + ?16, "
    "file_path = ?17";

constexpr std::string_view kNextSeq = "SELECT coalesce(max(seq) + 1, 0) FROM messages WHERE session_key = ?1";
constexpr std::string_view kInsertMessage =
    "INSERT INTO messages (session_key, seq, ts, kind, name, text, detail, is_error, offset) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr std::string_view kInsertFts = "INSERT INTO messages_fts(rowid, text) VALUES (?1, ?2)";

// A call already stored under its dedup key is counted once, so a re-read
// log never counts a call twice. Only its output and reasoning may grow: a
// streamed response's later records carry the larger, final counts.
constexpr std::string_view kInsertUsage =
    "INSERT INTO usage (dedup_key, session_key, agent, ts, model, input, output, "
    "cache_write_5m, cache_write_1h, cache_read, reasoning, effort) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) "
    "ON CONFLICT(dedup_key) DO UPDATE SET output = max(usage.output, excluded.output), "
    "reasoning = max(usage.reasoning, excluded.reasoning) "
    "WHERE excluded.output > usage.output OR excluded.reasoning > usage.reasoning";

// Replaced only by a reading at least as new.
constexpr std::string_view kUpsertQuota =
    "INSERT INTO quota (agent, ts, plan, used_percent, window_minutes, resets_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT(agent) DO UPDATE SET ts = excluded.ts, plan = excluded.plan, used_percent = excluded.used_percent, "
    "window_minutes = excluded.window_minutes, resets_at = excluded.resets_at WHERE excluded.ts >= quota.ts";
constexpr std::string_view kInsertSample =
    "INSERT OR IGNORE INTO quota_samples (agent, ts, used_percent, window_minutes, resets_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

// The agent of an existing row is never changed.
constexpr std::string_view kUpsertFile =
    "INSERT INTO files (path, agent, session_key, size, mtime, offset, state) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
    "ON CONFLICT(path) DO UPDATE SET session_key = excluded.session_key, size = excluded.size, "
    "mtime = excluded.mtime, offset = excluded.offset, state = excluded.state";

// What the refresh of the automatic flags must look at again: the sessions
// a delta wrote, and the groups (agent and project) they were and are in,
// whose prompt counts may have changed.
constexpr std::string_view kTouchGroup =
    "INSERT OR IGNORE INTO auto_pending_groups SELECT agent, project_path FROM sessions WHERE key = ?1";
constexpr std::string_view kTouchKey = "INSERT OR IGNORE INTO auto_pending VALUES (?1)";

bool is_indexed(model::MsgKind kind) { return kind == model::MsgKind::User || kind == model::MsgKind::Assistant; }

Result<void> run_keyed(sqlite::Connection& conn, std::string_view sql, const std::string& key) {
  LV_TRY(sqlite::Statement stmt, conn.cached(sql));
  stmt.bind(1, key);
  return stmt.run();
}

// The FTS rows go first: the 'delete' command needs each row's id and old
// text, which the messages rows hold until they are deleted. Rows from
// `fts_from` on have no FTS row yet, and deleting one they lack would
// corrupt the full-text index.
// Returns how many full-text rows it deleted.
Result<std::int64_t> clear_transcript(sqlite::Connection& conn, const std::string& key, std::int64_t fts_from) {
  std::int64_t deleted = 0;
  {
    LV_TRY(sqlite::Statement stmt, conn.cached(kDeleteFts));
    stmt.bind(1, key).bind(2, fts_from);
    LV_CHECK(stmt.run());
    deleted = conn.changes();
  }
  LV_CHECK(run_keyed(conn, kDeleteMessages, key));
  LV_CHECK(run_keyed(conn, kResetCounts, key));
  return deleted;
}

Result<void> upsert_session(sqlite::Connection& conn, const FileDelta& d) {
  LV_TRY(sqlite::Statement stmt, conn.cached(kUpsertSession));
  stmt.bind(1, d.key).bind(2, d.agent.id()).bind(3, d.native_id).bind(4, d.parent_key);
  if (d.kind) {
    stmt.bind(5, to_text(*d.kind));
  } else {
    stmt.bind(5, nullptr);
  }
  stmt.bind(6, d.custom_title).bind(7, d.ai_title).bind(8, d.first_prompt).bind(9, d.project_path);
  stmt.bind(10, d.git_branch).bind(11, d.model).bind(12, d.source).bind(13, d.created_at).bind(14, d.updated_at);
  stmt.bind(15, d.user_msgs).bind(16, d.assistant_msgs).bind(17, d.path).bind(18, d.relocated);
  return stmt.run();
}

// Messages from `fts_from` on get their FTS rows later, in one sweep.
Result<void> insert_messages(sqlite::Connection& conn, const FileDelta& d, std::int64_t fts_from) {
  std::int64_t seq = 0;
  {
    LV_TRY(sqlite::Statement next, conn.cached(kNextSeq));
    next.bind(1, d.key);
    LV_TRY(const bool row, next.step());
    if (row) seq = next.i64(0);
  }
  LV_TRY(sqlite::Statement insert, conn.cached(kInsertMessage));
  LV_TRY(sqlite::Statement fts, conn.cached(kInsertFts));
  for (const model::MsgRow& m : d.messages) {
    insert.bind(1, d.key).bind(2, seq).bind(3, m.ts).bind(4, to_text(m.kind)).bind(5, m.name).bind(6, m.text);
    insert.bind(7, m.detail).bind(8, m.is_error).bind(9, m.offset);
    LV_CHECK(insert.run());
    if (const std::int64_t id = conn.last_insert_rowid(); is_indexed(m.kind) && id < fts_from) {
      fts.bind(1, id).bind(2, m.text);
      LV_CHECK(fts.run());
    }
    ++seq;
  }
  return {};
}

Result<void> insert_usage(sqlite::Connection& conn, const FileDelta& d) {
  if (d.usage.empty()) return {};
  LV_TRY(sqlite::Statement stmt, conn.cached(kInsertUsage));
  for (const model::UsageRow& u : d.usage) {
    stmt.bind(1, u.dedup_key).bind(2, d.key).bind(3, d.agent.id()).bind(4, u.ts).bind(5, u.model);
    stmt.bind(6, u.input).bind(7, u.output).bind(8, u.cache_write_5m).bind(9, u.cache_write_1h);
    stmt.bind(10, u.cache_read).bind(11, u.reasoning).bind(12, u.effort);
    LV_CHECK(stmt.run());
  }
  return {};
}

Result<void> write_quota(sqlite::Connection& conn, const FileDelta& d) {
  if (d.quota) {
    const model::Quota& q = *d.quota;
    LV_TRY(sqlite::Statement stmt, conn.cached(kUpsertQuota));
    stmt.bind_all(d.agent.id(), q.ts, q.plan, q.used_percent, q.window_minutes, q.resets_at);
    LV_CHECK(stmt.run());
  }
  if (d.quota_samples.empty()) return {};
  LV_TRY(sqlite::Statement stmt, conn.cached(kInsertSample));
  for (const model::Quota& q : d.quota_samples) {
    stmt.bind_all(d.agent.id(), q.ts, q.used_percent, q.window_minutes, q.resets_at);
    LV_CHECK(stmt.run());
  }
  return {};
}

Result<void> write_file_row(sqlite::Connection& conn, const FileDelta& d) {
  LV_TRY(sqlite::Statement stmt, conn.cached(kUpsertFile));
  stmt.bind_all(d.path, d.agent.id(), d.key, d.size, d.mtime, d.offset, d.state);
  return stmt.run();
}

// first_prompt without its digits, cut to 60 characters: prompts that differ
// only in dates, counters or ids share a prefix.
std::string prompt_prefix_sql() {
  std::string expr = "first_prompt";
  for (char digit = '0'; digit <= '9'; ++digit) expr = "replace(" + expr + ", '" + digit + "', '')";
  return "substr(" + expr + ", 1, 60)";
}

}  // namespace

Result<void> Writer::apply_delta(const FileDelta& d) {
  const std::int64_t fts_from = fts_from_.value_or(std::numeric_limits<std::int64_t>::max());
  if (!d.key.empty()) {
    if (d.full_replace) {
      LV_TRY(const std::int64_t deleted, clear_transcript(conn_, d.key, fts_from));
      if (deleted > 0) LV_CHECK(count_fts_deleted(conn_, deleted));
    }
    LV_CHECK(run_keyed(conn_, kTouchGroup, d.key));
    LV_CHECK(upsert_session(conn_, d));
    LV_CHECK(run_keyed(conn_, kTouchGroup, d.key));
    LV_CHECK(run_keyed(conn_, kTouchKey, d.key));
    if (!d.messages.empty()) LV_CHECK(insert_messages(conn_, d, fts_from));
    LV_CHECK(insert_usage(conn_, d));
  }
  LV_CHECK(write_quota(conn_, d));
  return write_file_row(conn_, d);
}

Result<void> Writer::apply(std::span<const FileDelta> batch) {
  if (in_bulk()) return apply_bulk(batch);
  // The guard rolls back on the first failure, so no row of the batch stays.
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn_, "BEGIN DEFERRED"));
  for (const FileDelta& d : batch) LV_CHECK(apply_delta(d));
  return tx.commit();
}

// A main session counts as run by a script when its source says so, when it
// has no user message, when it is one of our own AI runs, or when its prompt
// prefix recurs in at least five main sessions of one agent in one project.
// Recomputed in both directions; other kinds are never touched. Only what
// the batches since the last refresh touched is looked at: the pending
// tables are written with the rows, so a pass cut short before its refresh
// leaves them for the next one.
Result<std::int64_t> Writer::refresh_auto(sql::OwnRunDirs own_runs) {
  const std::string prefix = prompt_prefix_sql();
  // The pending keys and the sessions of the pending groups, found through
  // the keys and the project index. The plus sign keeps the kind index out
  // of the plan, which read every main session of the index on every pass.
  const std::string scope = "key IN scope AND +kind = 'main'";
  const std::string sql =
      "WITH scope AS (SELECT key FROM auto_pending UNION SELECT s.key FROM auto_pending_groups g "
      "CROSS JOIN sessions s ON s.project_path = g.project_path AND s.agent = g.agent), "
      "batch AS (SELECT agent, project_path, " + prefix +
      " AS prefix FROM sessions WHERE first_prompt != '' AND " + scope +
      " GROUP BY agent, project_path, prefix HAVING count(*) >= 5), "
      "next AS (SELECT key, CASE WHEN coalesce(source, '') IN "
      "('exec', 'mcp', 'headless', 'sdk-cli', 'sdk-ts', 'sdk-py', 'automation') "
      "OR user_msgs = 0 OR " + sql::own_run_clause(own_runs) +
      " OR (agent, project_path, " + prefix + ") IN (SELECT agent, project_path, prefix FROM batch) "
      "THEN 1 ELSE 0 END AS a FROM sessions WHERE " + scope + ") "
      "UPDATE sessions SET auto = next.a FROM next WHERE sessions.key = next.key AND sessions.auto != next.a";
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn_, "BEGIN IMMEDIATE"));
  LV_TRY(sqlite::Statement stmt, conn_.prepare(sql));
  LV_CHECK(stmt.run());
  const std::int64_t changed = conn_.changes();
  LV_CHECK(conn_.exec("DELETE FROM auto_pending; DELETE FROM auto_pending_groups;"));
  LV_CHECK(tx.commit());
  return changed;
}

}  // namespace lumivore_core::index
