/*
 * Turns SQLite errors that mean a damaged or non-database file into messages naming the damaged
 * file and what to do, and refuses a version-0 file that holds another application's tables.
 * explain_damage uses is_damage to filter and quick_check to test each candidate file read-only.
 */
#include "index/damage.h"

#include <system_error>

#include "index/attach.h"
#include "index/path.h"

namespace lumivore_core::index {

// Matches the root cause against SQLite's own message texts for the corrupt and not-a-database
// codes.
bool is_damage(const Error& error) {
  const std::string& cause = error.root_cause();
  return cause == sqlite3_errstr(SQLITE_CORRUPT) || cause == sqlite3_errstr(SQLITE_NOTADB);
}

std::optional<Error> quick_check(sqlite::Connection& conn) {
  Result<sqlite::Statement> stmt = conn.prepare("PRAGMA quick_check(1)");
  if (!stmt) return std::move(stmt).error();
  Result<bool> row = stmt->step();
  if (!row) return std::move(row).error();
  if (!*row) return Error("the quick check gave no answer");
  if (std::string found = stmt->text(0); found != "ok") return Error(std::move(found));
  return std::nullopt;
}

std::string damaged_index_text(const std::filesystem::path& path) {
  return "the index " + path_text(path) +
         " is damaged: delete it and run `lumivore-cli scan` to build it again (the logs and the archive hold "
         "everything it held)";
}

Error explain_damage(Error error, const std::filesystem::path& index_path) {
  if (!is_damage(error)) return error;
  const auto damaged = [](const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    Result<sqlite::Connection> conn = sqlite::Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    // A file that cannot even be opened counts as damaged; a missing one does not.
    return !conn || quick_check(*conn).has_value();
  };
  // The others hold what no log holds any more: only the file is named.
  // Damage the quick check does not see (the full-text index's own
  // structure) is the index's.
  if (!damaged(index_path)) {
    // Checked only when the index passes, in this order; the first damaged one found is named.
    for (const char* name : {"analyses.db", "archive.db"}) {
      const std::filesystem::path path = sibling(index_path, name);
      if (damaged(path)) return std::move(error).context(path_text(path) + " is damaged");
    }
  }
  return std::move(error).context(damaged_index_text(index_path));
}

Result<void> check_ours(sqlite::Connection& conn, const std::filesystem::path& path, std::int64_t version) {
  if (version != 0) return {};
  LV_TRY(sqlite::Statement stmt,
         conn.prepare("SELECT count(*), count(CASE WHEN name IN ('meta', 'files') THEN 1 END) "
                      "FROM sqlite_master WHERE type = 'table'"));
  LV_TRY(bool row, stmt.step());
  // At version 0, no tables means ours; a file with tables is ours only if both meta and files are
  // among them, so tables {meta, files, x} pass but {x} is refused.
  if (!row || stmt.i64(0) == 0 || stmt.i64(1) == 2) return {};
  return fail(path_text(path) +
              " is not a Lumivore index: it holds another application's tables (user_version 0); "
              "left untouched");
}

}  // namespace lumivore_core::index
