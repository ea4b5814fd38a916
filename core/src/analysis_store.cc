#include "analysis_store.h"

#include <array>

#include "migrate.h"
#include "sqlite_rw.h"
#include "timefmt.h"
#include "utf8.h"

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

// Prepares sql, binds args in order to ?1, ?2 and onward, and runs the statement once, returning
// its result.
Result<void> run(sqlite::Connection& conn, std::string_view sql, auto&&... args) {
  LV_TRY(sqlite::Statement stmt, conn.prepare(sql));
  stmt.bind_all(args...);
  return stmt.run();
}

}  // namespace

Result<AnalysisStore> AnalysisStore::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn, sqlite_rw::open(path));
  LV_CHECK(conn.exec("PRAGMA journal_mode=WAL; PRAGMA busy_timeout=5000;"));
  LV_CHECK(migrate::migrate(conn, kSteps));
  return AnalysisStore(std::move(conn));
}

Result<void> AnalysisStore::set_hidden(std::string_view key, std::optional<bool> hidden) {
  // No value deletes the row, so the session falls back to its default instead of storing an
  // explicit choice.
  if (!hidden) return run(conn_, "DELETE FROM session_flags WHERE key = ?1", key);
  return run(conn_, "INSERT OR REPLACE INTO session_flags (key, hidden, updated_ms) VALUES (?1, ?2, ?3)", key,
             *hidden, timefmt::now_ms());
}

Result<void> AnalysisStore::set_mark(std::string_view key, bool starred, std::string_view note) {
  const std::string_view trimmed = utf8::trim(note);
  // A mark neither starred nor carrying a note that trims to something keeps no row; a starred
  // mark may keep an empty note.
  if (!starred && trimmed.empty()) return run(conn_, "DELETE FROM session_marks WHERE key = ?1", key);
  return run(conn_, "INSERT OR REPLACE INTO session_marks (key, starred, note, updated_ms) VALUES (?1, ?2, ?3, ?4)",
             key, starred, trimmed, timefmt::now_ms());
}

}  // namespace lumivore_core::analysis
