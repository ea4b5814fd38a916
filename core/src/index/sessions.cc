// Session and message queries. On a Reader the names sessions,
// messages and usage are the views without switched-off agents; main.*
// reaches every agent.
#include <string>

#include "index/reader.h"
#include "index/sql.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::index {
namespace {

using sqlite::Statement;

// Main sessions with at least one user or assistant message. main_session_count and hidden_count
// share this, so their visible and hidden totals cover the same sessions.
constexpr std::string_view kMainWithMessages = "s.kind='main' AND (s.user_msgs > 0 OR s.assistant_msgs > 0)";

// The SQL text ends with "s ", so tail is appended after the alias. The column order of
// sql::kSessionColumns is the order session_from_row reads, indices 0 to 18.
std::string select_sessions(std::string_view tail) {
  std::string sql = "SELECT ";
  sql += sql::kSessionColumns;
  sql += " FROM sessions s ";
  sql += tail;
  return sql;
}

// The eight message columns from `first` on, in the messages table's order.
Result<model::Message> message_from_row(const Statement& row, int first) {
  // Reads seq, ts, kind, name, text, detail, is_error and offset. messages passes first = 0.
  // messages_between passes 3, because its first three columns are the session key, the parent key
  // and the prompt flag. Any failed read returns that error instead of a message.
  model::Message m;
  LV_TRY(m.seq, sql::i64(row, first));
  LV_TRY(m.ts, sql::opt_i64(row, first + 1));
  LV_TRY(const std::string kind, sql::text(row, first + 2));
  m.kind = model::parse_msg_kind(kind);
  LV_TRY(m.name, sql::opt_text(row, first + 3));
  LV_TRY(m.text, sql::text(row, first + 4));
  LV_TRY(m.detail, sql::opt_text(row, first + 5));
  LV_TRY(const std::int64_t is_error, sql::i64(row, first + 6));
  m.is_error = is_error != 0;
  LV_TRY(m.offset, sql::i64(row, first + 7));
  return m;
}

// Returns column 0 of the first row, or 0 when the statement yields no row.
Result<std::int64_t> count_of(Statement& stmt) {
  LV_TRY(std::optional<std::int64_t> n, sql::first(stmt, [](const Statement& row) { return sql::i64(row, 0); }));
  return n.value_or(0);
}

// One statement for both counts: only the table differs.
Result<std::int64_t> main_session_count(sqlite::Connection& c, std::string_view table,
                                        std::optional<model::Agent> agent) {
  // table is written into the SQL text, so each table gets its own cached statement. The numbered
  // ?1 appears twice and is bound once; when it is NULL the agent test passes for every row.
  const std::string sql = "SELECT count(*) FROM " + std::string(table) + " s WHERE " +
                          std::string(kMainWithMessages) + " AND (?1 IS NULL OR s.agent = ?1) AND " +
                          sql::visible();
  LV_TRY(Statement stmt, c.cached(sql));
  stmt.bind(1, sql::agent_param(agent));
  return count_of(stmt);
}

}  // namespace

// Decodes one row of sql::kSessionColumns. sessions, session and children all use it, and one
// failing column fails the whole query.
Result<model::SessionInfo> session_from_row(const Statement& row) {
  model::SessionInfo s;
  // The project path is read first, so a row that is wrong in several
  // columns reports that one.
  LV_TRY(s.project_path, sql::text(row, 5));
  s.project = model::project_name(std::string_view(s.project_path));
  LV_TRY(s.key, sql::text(row, 0));
  LV_TRY(const std::string agent, sql::text(row, 1));
  // An unknown agent text reads as Claude, and an unknown kind reads as whatever
  // parse_session_kind gives (Main in the tests).
  s.agent = model::Agent::parse(agent).value_or(model::Agent::Claude);
  LV_TRY(const std::string kind, sql::text(row, 2));
  s.kind = model::parse_session_kind(kind);
  LV_TRY(s.parent_key, sql::opt_text(row, 3));
  LV_TRY(std::optional<std::string> title, sql::opt_text(row, 4));
  s.title = std::move(title).value_or("");
  LV_TRY(s.git_branch, sql::opt_text(row, 6));
  LV_TRY(s.model, sql::opt_text(row, 7));
  LV_TRY(s.source, sql::opt_text(row, 8));
  LV_TRY(s.created_at, sql::i64(row, 9));
  LV_TRY(s.updated_at, sql::i64(row, 10));
  LV_TRY(s.user_msgs, sql::i64(row, 11));
  LV_TRY(s.assistant_msgs, sql::i64(row, 12));
  LV_TRY(s.file_path, sql::text(row, 13));
  LV_TRY(s.subagents, sql::i64(row, 14));
  LV_TRY(const std::int64_t is_auto, sql::i64(row, 15));
  s.is_auto = is_auto != 0;
  // hidden is nullable. NULL leaves the field at its default, so only a stored mark sets it either
  // way.
  LV_TRY(const std::optional<std::int64_t> hidden, sql::opt_i64(row, 16));
  if (hidden) s.hidden = *hidden != 0;
  LV_TRY(const std::int64_t starred, sql::i64(row, 17));
  s.starred = starred != 0;
  LV_TRY(s.note, sql::text(row, 18));
  return s;
}

// No kind, message or visibility clause is applied, so hidden, empty and sub-agent sessions are
// found. Only the view's switched-off agents are not.
Result<std::optional<model::SessionInfo>> Reader::session(std::string_view key) {
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(select_sessions("WHERE s.key = ?")));
  stmt.bind(1, key);
  return sql::first(stmt, session_from_row);
}

Result<std::vector<model::SessionInfo>> Reader::children(std::string_view parent_key) {
  LV_TRY(sqlite::Connection * c, conn());
  // Oldest first by created_at, with no visibility filter.
  LV_TRY(Statement stmt, c->cached(select_sessions("WHERE s.parent_key = ? ORDER BY s.created_at")));
  stmt.bind(1, parent_key);
  return sql::collect(stmt, session_from_row);
}

// Appends each clause and pushes its parameters in the same order as the positional ?s, so moving
// a clause means moving its emplace too. Limit and offset always go last.
Result<std::vector<model::SessionInfo>> Reader::sessions(const SessionFilter& filter) {
  std::string sql = select_sessions("WHERE s.kind = 'main'");
  sql::Params params;
  if (filter.agent) {
    sql += " AND s.agent = ?";
    params.emplace_back(std::string(filter.agent->id()));
  }
  if (filter.project) {
    sql += " AND s.project_path = ?";
    params.emplace_back(*filter.project);
  }
  // A missing or blank title adds no clause. For example, " refactor\t" trims to "refactor".
  const std::string_view title = filter.title ? utf8::trim(*filter.title) : std::string_view();
  if (!title.empty()) {
    // % and _ in the title stay wildcards: the list's filter box offers them.
    sql += " AND (s.custom_title LIKE ? OR s.ai_title LIKE ? OR s.first_prompt LIKE ?)";
    // That example becomes "%refactor%" and is bound three times. SQLite's LIKE ignores ASCII
    // case.
    const std::string pattern = "%" + std::string(title) + "%";
    params.insert(params.end(), 3, pattern);
  }
  sql += " AND (s.user_msgs > 0 OR s.assistant_msgs > 0)";
  // starred_only replaces the visibility clause, so hidden starred sessions are listed and
  // include_hidden has no effect.
  if (filter.starred_only) {
    sql += " AND s.key IN (SELECT key FROM session_marks WHERE starred = 1)";
  } else if (!filter.include_hidden) {
    sql += " AND ";
    sql += sql::visible();
  }
  // Breaking updated_at ties by key keeps pages stable, so consecutive offsets neither repeat nor
  // skip sessions.
  sql += " ORDER BY s.updated_at DESC, s.key LIMIT ? OFFSET ?";
  params.emplace_back(filter.limit);
  params.emplace_back(filter.offset);

  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  LV_CHECK(sql::bind_params(stmt, params));
  return sql::collect(stmt, session_from_row);
}

Result<std::vector<model::Message>> Reader::messages(std::string_view session_key) {
  LV_TRY(sqlite::Connection * c, conn());
  // Returns every kind in seq order, through the view, so a switched-off agent's session yields an
  // empty list.
  LV_TRY(Statement stmt, c->cached("SELECT seq, ts, kind, name, text, detail, is_error, offset FROM messages "
                                   "WHERE session_key = ? ORDER BY seq"));
  stmt.bind(1, session_key);
  return sql::collect(stmt, [](const Statement& row) { return message_from_row(row, 0); });
}

Result<std::vector<ProjectRow>> Reader::projects() {
  // Groups visible main sessions that have messages by project path, leaving out the empty path.
  // Projects are ordered by their newest updated_at.
  const std::string sql =
      "SELECT s.project_path, count(*), max(s.updated_at) FROM sessions s "
      "WHERE s.kind='main' AND s.project_path != '' AND (s.user_msgs > 0 OR s.assistant_msgs > 0) AND " +
      sql::visible() + " GROUP BY s.project_path ORDER BY max(s.updated_at) DESC";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  return sql::collect(stmt, [](const Statement& row) -> Result<ProjectRow> {
    ProjectRow p;
    LV_TRY(p.path, sql::text(row, 0));
    p.name = model::project_name(std::string_view(p.path));
    LV_TRY(p.sessions, sql::i64(row, 1));
    LV_TRY(p.updated_at, sql::i64(row, 2));
    return p;
  });
}

Result<std::int64_t> Reader::session_count(std::optional<model::Agent> agent) {
  LV_TRY(sqlite::Connection * c, conn());
  // The sessions view leaves out switched-off agents.
  return main_session_count(*c, "sessions", agent);
}

Result<std::int64_t> Reader::indexed_session_count(std::optional<model::Agent> agent) {
  LV_TRY(sqlite::Connection * c, conn());
  // main.sessions keeps switched-off agents. Visibility still applies, so this matches
  // session_count whenever every agent is on.
  return main_session_count(*c, "main.sessions", agent);
}

Result<std::int64_t> Reader::hidden_count(std::optional<model::Agent> agent, std::optional<std::string_view> project) {
  // This is the complement of session_count's rule within the same main sessions that have
  // messages. A NULL ?2 matches every project.
  const std::string sql = "SELECT count(*) FROM sessions s WHERE " + std::string(kMainWithMessages) +
                          " AND (?1 IS NULL OR s.agent = ?1) AND (?2 IS NULL OR s.project_path = ?2) AND NOT " +
                          sql::visible();
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, sql::agent_param(agent)).bind(2, project);
  return count_of(stmt);
}

Result<std::int64_t> Reader::starred_count() {
  LV_TRY(sqlite::Connection * c, conn());
  // No kind or visibility clause is applied, so starred sub-agents and hidden sessions count.
  LV_TRY(Statement stmt, c->cached("SELECT count(*) FROM sessions s "
                                   "WHERE s.key IN (SELECT key FROM session_marks WHERE starred = 1)"));
  return count_of(stmt);
}

Result<std::vector<DayRow>> Reader::active_days(std::int64_t since, const sql::Scope& scope) {
  // ts is in milliseconds. Dividing by 1000 lets SQLite's date() give a local calendar day. Each
  // day counts distinct sessions and prompts, newest day first. A NULL ts fails ts >= ?1, so
  // undated prompts have no day.
  const std::string sql = "SELECT date(m.ts / 1000, 'unixepoch', 'localtime') d, count(DISTINCT m.session_key), "
                          "count(*) FROM messages m WHERE " +
                          sql::prompt("m") + " AND m.ts >= ?1" + sql::own_run_exclusion(scope, "m.session_key") +
                          " GROUP BY d ORDER BY d DESC";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, since);
  return sql::collect(stmt, [](const Statement& row) -> Result<DayRow> {
    DayRow d;
    LV_TRY(d.day, sql::text(row, 0));
    LV_TRY(d.sessions, sql::i64(row, 1));
    LV_TRY(d.prompts, sql::i64(row, 2));
    return d;
  });
}

Result<std::vector<std::int64_t>> Reader::prompt_times(std::int64_t from, std::int64_t to, const sql::Scope& scope) {
  // Uses the half-open range [from, to) in ascending time order. A prompt at exactly `to` belongs
  // to the next range.
  const std::string sql = "SELECT m.ts FROM messages m WHERE " + sql::prompt("m") + " AND m.ts >= ?1 AND m.ts < ?2" +
                          sql::own_run_exclusion(scope, "m.session_key") + " ORDER BY m.ts";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, from).bind(2, to);
  return sql::collect(stmt, [](const Statement& row) { return sql::i64(row, 0); });
}

Result<std::vector<TimedMessage>> Reader::messages_between(std::int64_t from, std::int64_t to,
                                                      const sql::Scope& scope) {
  // Returns messages of every kind. The prompt flag comes from the same sql::prompt expression
  // used as a filter elsewhere, and the join supplies the parent key of sub-agent rows.
  const std::string sql =
      "SELECT m.session_key, s.parent_key, " + sql::prompt("m") +
      ", m.seq, m.ts, m.kind, m.name, m.text, m.detail, m.is_error, m.offset "
      "FROM messages m JOIN sessions s ON s.key = m.session_key WHERE m.ts >= ?1 AND m.ts < ?2" +
      sql::own_run_exclusion(scope, "m.session_key") + " ORDER BY m.ts";
  LV_TRY(sqlite::Connection * c, conn());
  LV_TRY(Statement stmt, c->cached(sql));
  stmt.bind(1, from).bind(2, to);
  return sql::collect(stmt, [](const Statement& row) -> Result<TimedMessage> {
    TimedMessage t;
    LV_TRY(t.session_key, sql::text(row, 0));
    LV_TRY(t.parent_key, sql::opt_text(row, 1));
    LV_TRY(const std::int64_t prompt, sql::i64(row, 2));
    t.prompt = prompt != 0;
    LV_TRY(t.message, message_from_row(row, 3));
    return t;
  });
}

Result<std::optional<std::string>> Reader::latest_log_with_model(model::Agent agent, std::string_view model,
                                                             std::int64_t since) {
  LV_TRY(sqlite::Connection * c, conn());
  // The numbered parameters are bound by number, not by their order in the text. The model is
  // compared exactly, and sessions with an empty file_path are skipped, so the result is the
  // newest usage's log or nullopt.
  LV_TRY(Statement stmt, c->cached("SELECT s.file_path FROM usage u JOIN sessions s ON s.key = u.session_key "
                                   "WHERE u.ts >= ?3 AND u.agent = ?1 AND u.model = ?2 AND s.file_path != '' "
                                   "ORDER BY u.ts DESC LIMIT 1"));
  stmt.bind(1, agent.id()).bind(2, model).bind(3, since);
  return sql::first(stmt, [](const Statement& row) { return sql::text(row, 0); });
}

}  // namespace lumivore_core::index
