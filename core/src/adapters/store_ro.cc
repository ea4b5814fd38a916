/*
 * Opens other applications' SQLite stores read-only, with a wait for their locks, and probes them
 * for tables and columns so that readers can shape their queries to what exists.
 */
#include "adapters/store_ro.h"

namespace lumivore_core::adapters::store_ro {

Result<sqlite::Connection> open(const std::filesystem::path& path) {
  // SQLite takes the name as a C string, so an embedded NUL would quietly cut the path short.
  if (path.native().find('\0') != std::string::npos) return fail("path holds a NUL byte");
  LV_TRY(sqlite::Connection conn,
         sqlite::Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));
  const int rc = sqlite3_busy_timeout(conn.raw(), 2000);
  if (rc != SQLITE_OK) return fail(sqlite::error_of(conn.raw(), rc));
  return conn;
}

std::vector<std::string> columns(sqlite::Connection& conn, std::string_view table) {
  std::vector<std::string> names;
  std::string sql = "PRAGMA table_info(";
  sql += table;
  sql += ')';
  auto stmt = conn.prepare(sql);
  // A spliced name that adds parameters to the statement is refused, because nothing here binds
  // them.
  if (!stmt || sqlite3_bind_parameter_count(stmt->raw()) > 0) return names;
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) break;
    // Column 1 of table_info holds the column name.
    if (sqlite3_column_text(stmt->raw(), 1) == nullptr) continue;
    names.push_back(stmt->text(1));
  }
  return names;
}

bool has_table(sqlite::Connection& conn, std::string_view table) {
  auto stmt = conn.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
  if (!stmt) return false;
  stmt->bind(1, table);
  auto row = stmt->step();
  return row && *row;
}

}  // namespace lumivore_core::adapters::store_ro
