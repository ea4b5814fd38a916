/*
 * Presents each OpenCode session held in a SQLite database as an indexable file and rebuilds that
 * session's whole delta on every parse. detect_layout finds which table layouts a database holds,
 * and candidates lists the sessions that have messages with a change stamp for each. discover
 * turns every candidate into a "{db}#{id}" file whose size is that stamp. parse splits the path
 * back, reruns candidates for the one id to learn its layout, applies the session row, and hands
 * the messages to the layout's reader through a Collector wrapping the delta.
 */
#include "adapters/opencode.h"

#include <sqlite3.h>


#include "adapters/helpers.h"
#include "adapters/record_helpers.h"
#include "adapters/opencode_messages.h"
#include "base/env.h"
#include "base/logjson.h"
#include "base/paths.h"
#include "adapters/store_ro.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::opencode {
namespace {

namespace fs = std::filesystem;


bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Prepares `sql` and binds the id when one is given; the statement must
// take exactly as many parameters as ids are given.
Result<sqlite::Statement> prepare_for(sqlite::Connection& conn, const std::string& sql,
                                      std::optional<std::string_view> id) {
  LV_TRY(sqlite::Statement st, conn.prepare(sql));
  // A query built without the WHERE clause must not get a binding and one built with it must get
  // one; a mismatch fails with SQLite's range error text.
  if (sqlite3_bind_parameter_count(st.raw()) != (id ? 1 : 0)) return fail(sqlite3_errstr(SQLITE_RANGE));
  if (id) st.bind(1, *id);
  return st;
}

// Each field is optional because a table may lack the column or hold NULL in it.
struct SessionRow {
  std::optional<std::string> parent_id, title, directory;
  std::optional<std::int64_t> time_created;
  std::optional<std::string> model, agent;
};

// The session's own row from the first table that has it, with NULL in
// place of the columns a table lacks.
Result<SessionRow> session_row(sqlite::Connection& conn, const Layout& layout, bool new_layout,
                               std::string_view id) {
  // The layout the candidate came from is tried first and the other one second; for a new-layout
  // session the old "session" table is added only when the old layout is complete.
  std::vector<std::string_view> tables;
  if (new_layout) {
    if (layout.session_table) tables.push_back(*layout.session_table);
    if (layout.has_old) tables.push_back("session");
  } else {
    tables.push_back("session");
    if (layout.session_table) tables.push_back(*layout.session_table);
  }
  for (std::string_view table : tables) {
    // Columns are read per table so the SELECT names only those that exist, and NULL keeps the six
    // result positions fixed for the reads below.
    const std::vector<std::string> cols = store_ro::columns(conn, table);
    std::string exprs;
    for (std::string_view name : {"parent_id", "title", "directory", "time_created", "model", "agent"}) {
      if (!exprs.empty()) exprs += ", ";
      exprs += contains(cols, name) ? "s." + std::string(name) : std::string("NULL");
    }
    // The table name comes only from the layout or the literal "session", and the id is bound.
    LV_TRY(sqlite::Statement st, conn.prepare("SELECT " + exprs + " FROM " + std::string(table) + " s WHERE s.id = ?1"));
    st.bind(1, id);
    LV_TRY(bool found, st.step());
    // A table without the row falls through to the next; when none has it, the empty row at the
    // end makes apply_session mark the session Main and set nothing else.
    if (!found) continue;
    SessionRow row;
    LV_TRY(row.parent_id, opt_text_column(st, 0));
    LV_TRY(row.title, opt_text_column(st, 1));
    LV_TRY(row.directory, opt_text_column(st, 2));
    LV_TRY(row.time_created, opt_i64_column(st, 3));
    LV_TRY(row.model, opt_text_column(st, 4));
    LV_TRY(row.agent, opt_text_column(st, 5));
    return row;
  }
  return SessionRow{};
}

// The model short name of the session's "model" JSON, when its "id" is a
// text.
std::optional<std::string> session_model(const std::optional<std::string>& text) {
  // Text that does not parse, or has no string "id", leaves the model unset. For an id "prov/m1"
  // the result is "m1".
  if (!text) return std::nullopt;
  logjson::LineParser parser;
  const std::optional<logjson::Value> v = parser.parse(*text);
  if (!v) return std::nullopt;
  const std::optional<std::string_view> id = logjson::get_str(*v, "id");
  if (!id) return std::nullopt;
  return std::string(short_model(*id));
}

void apply_session(model::FileDelta& d, const SessionRow& row) {
  // A non-empty parent id makes this a subagent keyed by its parent's "opencode:" key; an empty
  // string counts as no parent.
  if (row.parent_id && !row.parent_id->empty()) {
    d.parent_key = "opencode:" + *row.parent_id;
    d.kind = model::SessionKind::Subagent;
  } else {
    d.kind = model::SessionKind::Main;
  }
  if (row.title) {
    const std::string_view title = utf8::trim(*row.title);
    // OpenCode's own placeholder titles say nothing about the session.
    if (!title.empty() && !title.starts_with("New session - ") && !title.starts_with("Child session - "))
      d.ai_title = model::clip(title, kTitleChars);
  }
  if (row.directory && !row.directory->empty()) d.project_path = *row.directory;
  if (row.agent && !row.agent->empty()) d.source = *row.agent;
  // Created and updated both take the creation time; a time of zero or less is ignored.
  if (row.time_created && *row.time_created > 0) {
    d.created_at = *row.time_created;
    d.updated_at = *row.time_created;
  }
}

}  // namespace

// The new layout needs session_message plus session_v2, or "session" when session_v2 is absent;
// event_sequence counts only with both of its columns; the old layout needs all three of session,
// message and part. A database with session, message, part and session_message gets session_table
// "session" and has_old true.
Layout detect_layout(sqlite::Connection& conn) {
  Layout layout;
  if (store_ro::has_table(conn, "session_message")) {
    if (store_ro::has_table(conn, "session_v2")) {
      layout.session_table = "session_v2";
    } else if (store_ro::has_table(conn, "session")) {
      layout.session_table = "session";
    }
  }
  if (store_ro::has_table(conn, "event_sequence")) {
    const std::vector<std::string> cols = store_ro::columns(conn, "event_sequence");
    layout.has_event_seq = contains(cols, "aggregate_id") && contains(cols, "seq");
  }
  layout.has_old =
      store_ro::has_table(conn, "session") && store_ro::has_table(conn, "message") && store_ro::has_table(conn, "part");
  return layout;
}

Result<Candidates> candidates(sqlite::Connection& conn, const Layout& layout, std::optional<std::string_view> id) {
  const std::string_view where = id ? " WHERE s.id = ?1" : "";
  Candidates map;
  if (layout.session_table) {
    // The highest message seq of the session, used when event_sequence has no row for it.
    const std::string newest = "(SELECT max(m.seq) FROM session_message m WHERE m.session_id = s.id)";
    // The version is the session's event_sequence seq if present, else its newest message seq,
    // else 0.
    const std::string version =
        layout.has_event_seq
            ? "coalesce((SELECT e.seq FROM event_sequence e WHERE e.aggregate_id = s.id), " + newest + ", 0)"
            : "coalesce(" + newest + ", 0)";
    const std::string sql = "SELECT s.id, s.time_updated, " + version +
                            ",\n                (SELECT max(m.time_created) FROM session_message m WHERE m.session_id "
                            "= s.id)\n             FROM " +
                            *layout.session_table + " s" + std::string(where);
    LV_TRY(sqlite::Statement st, prepare_for(conn, sql, id));
    while (true) {
      LV_TRY(bool row, st.step());
      if (!row) break;
      LV_TRY(std::string sid, text_column(st, 0));
      LV_TRY(std::optional<std::int64_t> updated, opt_i64_column(st, 1));
      LV_TRY(std::optional<std::int64_t> ver, opt_i64_column(st, 2));
      LV_TRY(std::optional<std::int64_t> last, opt_i64_column(st, 3));
      // A session whose newest message time is NULL, including one with no messages, is not a
      // candidate.
      if (!last) continue;
      const std::int64_t time_updated = updated.value_or(0);
      // The stamp adds time_updated and the version, each clamped at 0: updated 1000 with version
      // 7 gives 1007, and a rise in either raises it. mtime is the later of the newest message
      // time and time_updated.
      map[std::move(sid)] = Cand{.last_msg = *last,
                                 .mtime = std::max(*last, time_updated),
                                 .size = std::max<std::int64_t>(time_updated, 0) + std::max<std::int64_t>(ver.value_or(0), 0),
                                 .new_layout = true};
    }
  }
  if (layout.has_old) {
    const std::string sql =
        "SELECT s.id, s.time_updated,\n"
        "                (SELECT max(m.time_created) FROM message m WHERE m.session_id = s.id),\n"
        "                (SELECT max(m.time_updated) FROM message m WHERE m.session_id = s.id),\n"
        "                (SELECT count(*) FROM part p WHERE p.session_id = s.id)\n"
        "             FROM session s" +
        std::string(where);
    LV_TRY(sqlite::Statement st, prepare_for(conn, sql, id));
    while (true) {
      LV_TRY(bool row, st.step());
      if (!row) break;
      LV_TRY(std::string sid, text_column(st, 0));
      LV_TRY(std::optional<std::int64_t> updated, opt_i64_column(st, 1));
      LV_TRY(std::optional<std::int64_t> last, opt_i64_column(st, 2));
      LV_TRY(std::optional<std::int64_t> last_update, opt_i64_column(st, 3));
      LV_TRY(std::optional<std::int64_t> parts, opt_i64_column(st, 4));
      // An old-layout session needs at least one message and at least one part.
      if (!last || parts.value_or(0) == 0) continue;
      const std::int64_t mtime = std::max({*last, last_update.value_or(0), updated.value_or(0)});
      // A session already found in the new layout keeps that entry unless the old layout's newest
      // message is strictly newer: 500 against 500 keeps the new one, 501 replaces it.
      if (auto it = map.find(sid); it != map.end() && it->second.last_msg >= *last) continue;
      // The old layout's stamp is its part count plus mtime.
      map[std::move(sid)] = Cand{.last_msg = *last, .mtime = mtime, .size = *parts + mtime, .new_layout = false};
    }
  }
  return map;
}

OpenCode::OpenCode() {
  const std::optional<std::string> xdg = getenv_str("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME is treated as unset.
  const fs::path data = xdg && !xdg->empty() ? fs::path(*xdg) : paths::home() / ".local" / "share";
  dbs_ = {data / "opencode" / "opencode.db", data / "opencode" / "opencode-next.db"};
}

std::vector<FileRef> OpenCode::discover() const {
  std::vector<FileRef> out;
  for (const fs::path& db : dbs_) {
    std::error_code ec;
    // A missing database, one that fails to open, or one whose candidates query fails is skipped,
    // so discovery still lists the others.
    if (!fs::is_regular_file(db, ec)) continue;
    auto conn = store_ro::open(db);
    if (!conn) continue;
    const Layout layout = detect_layout(*conn);
    auto map = candidates(*conn, layout);
    if (!map) continue;
    // The database path is converted to UTF-8 lossily before the "#" and the session id are joined
    // to it.
    const std::string base = utf8::lossy(db.native());
    for (const auto& [id, cand] : *map)
      out.push_back(FileRef{base + "#" + id, static_cast<std::uint64_t>(cand.size), cand.mtime,
                            model::Agent::OpenCode});
  }
  return out;
}

Result<model::FileDelta> OpenCode::parse(const FileRef& file, std::uint64_t start, ParseState /*state*/,
                                         const LineSource& /*lines*/) const {
  // The inverse of discover's "{db}#{id}" join; a path without that shape fails the parse.
  auto split = split_store_path(file.path.native());
  if (!split) return fail("not an OpenCode session path");
  const auto& [db, id] = *split;
  const std::string key = "opencode:" + id;
  model::FileDelta d = model::FileDelta::make(file, start, key);
  // The session is read whole every time and replaces what the index held.
  d.offset = file.size;
  d.full_replace = true;
  d.native_id = id;
  // The incoming state is dropped and replaced by a fresh one carrying only the key.
  ParseState fresh;
  fresh.key = key;
  d.state = fresh.to_json();

  LV_TRY(sqlite::Connection conn, store_ro::open(db));
  // The table tests answer false on a store that cannot be read now (locked
  // past the time-out, half written), which would make the session look
  // deleted and its replacing delta empty it in the index; fail instead, so
  // the stored state stays and the next pass tries again.
  {
    LV_TRY(sqlite::Statement probe, conn.prepare("SELECT 1 FROM sqlite_master LIMIT 1"));
    LV_CHECK(probe.step());
  }
  const Layout layout = detect_layout(conn);
  // Candidates is rerun for this id alone to learn which layout holds the session now.
  LV_TRY(Candidates map, candidates(conn, layout, id));
  const auto it = map.find(id);
  // A session that is no longer a candidate returns the delta with no messages, which with
  // full_replace empties it in the index.
  if (it == map.end()) return d;
  const bool new_layout = it->second.new_layout;

  LV_TRY(SessionRow row, session_row(conn, layout, new_layout, id));
  apply_session(d, row);
  Collector c(d);
  // A failure while reading messages fails the whole parse, so no half-read session replaces the
  // stored one.
  LV_CHECK(new_layout ? read_new_layout(conn, id, c) : read_old_layout(conn, id, c));
  // A model seen in the messages wins over the one in the session row.
  if (c.model) {
    d.model = std::move(c.model);
  } else if (auto m = session_model(row.model)) {
    d.model = std::move(m);
  }
  return d;
}

}  // namespace lumivore_core::adapters::opencode
