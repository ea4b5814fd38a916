/*
 * Keeps the analyses database in SQLite. open() makes or opens the file, sets a busy time-out and
 * write-ahead logging, then brings the schema up to date from kSteps. Every other method prepares
 * one statement on the shared connection and binds its arguments. Each write goes through run().
 * The two readers step through rows. Analysis ids are plain strings with a kind prefix, and
 * report_days and recent_inputs select rows by that prefix.
 */
#include "analysis/store.h"

#include <array>

#include "index/path.h"
#include "base/markdown.h"
#include "index/migrate.h"
#include "base/sqlite_rw.h"
#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_core::analysis {
namespace {

// Append only: a file that has applied a step never runs it again.
constexpr std::array<std::string_view, 3> kSteps = {
    "CREATE TABLE IF NOT EXISTS analyses (id TEXT PRIMARY KEY, created_at INTEGER NOT NULL, "
    "model TEXT NOT NULL DEFAULT '', input_tokens INTEGER NOT NULL DEFAULT 0, "
    "output_tokens INTEGER NOT NULL DEFAULT 0, basis INTEGER NOT NULL DEFAULT 0, content TEXT NOT NULL);",
    "CREATE TABLE session_flags (key TEXT PRIMARY KEY, hidden INTEGER NOT NULL, "
    "updated_ms INTEGER NOT NULL DEFAULT 0);",
    "CREATE TABLE session_marks (key TEXT PRIMARY KEY, starred INTEGER NOT NULL DEFAULT 0, "
    "note TEXT NOT NULL DEFAULT '', updated_ms INTEGER NOT NULL DEFAULT 0);",
};

// Prepares sql, binds args in order to ?1, ?2, and so on, and runs the statement to completion. A
// prepare failure returns its error before anything is bound. It is only for statements whose rows
// are not read.
Result<void> run(sqlite::Connection& conn, std::string_view sql, auto&&... args) {
  LV_TRY(sqlite::Statement stmt, conn.prepare(sql));
  stmt.bind_all(args...);
  return stmt.run();
}

}  // namespace

// format_date gives "%Y-%m-%d", so 7 January 2024 becomes "day:2024-01-07". report_days removes
// the four-character prefix with substr(id, 5).
std::string day_id(Date date) { return "day:" + format_date(date); }

// The caller must pass the week's Monday, because no date is moved back here.
std::string week_id(Date monday) { return "week:" + format_date(monday); }

std::string session_id(std::string_view key) { return "session:" + std::string(key); }

// Places analyses.db next to wherever the index's default file lives, so moving the index moves
// this store with it.
std::filesystem::path AnalysisStore::default_path() { return index::sibling(index::default_path(), "analyses.db"); }

Result<AnalysisStore> AnalysisStore::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn, sqlite_rw::open(path));
  // The time-out first: switching to write-ahead logging takes a lock, and
  // without it another process opening or writing the store fails this one.
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000;"));
  LV_CHECK(conn.exec("PRAGMA journal_mode=WAL; PRAGMA busy_timeout=5000;"));
  // migrate compares the file's user_version with the number of steps. It runs only the steps past
  // that version and refuses a file that is already beyond kSteps.
  LV_CHECK(migrate::migrate(conn, kSteps));
  return AnalysisStore(std::move(conn));
}

// An absent optional deletes the row, so the session falls back to its default. Both true and
// false are stored, each with the write time.
Result<void> AnalysisStore::set_hidden(std::string_view key, std::optional<bool> hidden) {
  if (!hidden) return run(conn_, "DELETE FROM session_flags WHERE key = ?1", key);
  return run(conn_, "INSERT OR REPLACE INTO session_flags (key, hidden, updated_ms) VALUES (?1, ?2, ?3)", key,
             *hidden, timefmt::now_ms());
}

// Trimming comes first, so a note of only white space counts as empty. Not starred with an empty
// note deletes the row; any other pair replaces the row whole.
Result<void> AnalysisStore::set_mark(std::string_view key, bool starred, std::string_view note) {
  const std::string_view trimmed = utf8::trim(note);
  if (!starred && trimmed.empty()) return run(conn_, "DELETE FROM session_marks WHERE key = ?1", key);
  return run(conn_, "INSERT OR REPLACE INTO session_marks (key, starred, note, updated_ms) VALUES (?1, ?2, ?3, ?4)",
             key, starred, trimmed, timefmt::now_ms());
}

// Columns are read by their position in the SELECT. A missing id gives an empty optional, not an
// error. Only content is passed through markdown::tidy on the way out.
Result<std::optional<Analysis>> AnalysisStore::get(std::string_view id) {
  LV_TRY(sqlite::Statement stmt,
         conn_.prepare("SELECT id, created_at, model, input_tokens, output_tokens, basis, content FROM analyses "
                       "WHERE id = ?"));
  stmt.bind_all(id);
  LV_TRY(const bool row, stmt.step());
  if (!row) return std::optional<Analysis>();
  Analysis a;
  a.id = stmt.text(0);
  a.created_at = stmt.i64(1);
  a.model = stmt.text(2);
  a.input_tokens = stmt.i64(3);
  a.output_tokens = stmt.i64(4);
  a.basis = stmt.i64(5);
  a.content = markdown::tidy(stmt.view(6));
  return std::optional<Analysis>(std::move(a));
}

// INSERT OR REPLACE on the primary key writes every column anew, so no field of an earlier
// analysis with this id survives.
Result<void> AnalysisStore::put(const Analysis& a) {
  return run(conn_,
             "INSERT OR REPLACE INTO analyses (id, created_at, model, input_tokens, output_tokens, basis, content)\n"
             "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
             a.id, a.created_at, a.model, a.input_tokens, a.output_tokens, a.basis, a.content);
}

Result<std::vector<std::string>> AnalysisStore::report_days() {
  // There is no ORDER BY, so rows come back in whatever order SQLite yields them.
  LV_TRY(sqlite::Statement stmt, conn_.prepare("SELECT substr(id, 5) FROM analyses WHERE id LIKE 'day:%'"));
  std::vector<std::string> out;
  while (true) {
    LV_TRY(const bool row, stmt.step());
    if (!row) return out;
    out.push_back(stmt.text(0));
  }
}

// Compares the id's first length(prefix) characters instead of using LIKE, so % or _ in prefix
// match literally. Rows with input_tokens 0 are dropped before LIMIT applies, so n counts only
// analyses that recorded a size.
Result<std::vector<std::int64_t>> AnalysisStore::recent_inputs(std::string_view prefix, std::int64_t n) {
  LV_TRY(sqlite::Statement stmt,
         conn_.prepare("SELECT input_tokens FROM analyses WHERE substr(id, 1, length(?1)) = ?1 AND input_tokens > 0 "
                       "ORDER BY created_at DESC LIMIT ?2"));
  stmt.bind_all(prefix, n);
  std::vector<std::int64_t> out;
  while (true) {
    LV_TRY(const bool row, stmt.step());
    if (!row) return out;
    out.push_back(stmt.i64(0));
  }
}

}  // namespace lumivore_core::analysis
