#include "index/db.h"

#include <system_error>

#include "index/reread.h"
#include "index/schema.h"
#include "base/sqlite_rw.h"
#include "base/utf8.h"

namespace lumivore_core::index {
namespace {

std::string path_text(const std::filesystem::path& path) { return utf8::lossy(path.native()); }

// The rebuild on another version is only for files that are ours: a rebuild
// that a mistaken LUMIVORE_DB pointed at another application's database
// would drop nothing of it (the drop list names only our tables) but would
// add ours and switch its journal mode. At version 0 a file is ours when it
// has no tables yet, or our meta and files tables (a rebuild cut short
// before the version was written).
Result<void> check_ours(sqlite::Connection& conn, const std::filesystem::path& path, std::int64_t version) {
  if (version != 0) return {};
  LV_TRY(sqlite::Statement stmt,
         conn.prepare("SELECT count(*), count(CASE WHEN name IN ('meta', 'files') THEN 1 END) "
                      "FROM sqlite_master WHERE type = 'table'"));
  LV_TRY(bool row, stmt.step());
  if (!row || stmt.i64(0) == 0 || stmt.i64(1) == 2) return {};
  return fail(path_text(path) +
              " is not a Lumivore index: it holds another application's tables (user_version 0); "
              "left untouched");
}

Result<std::int64_t> user_version(sqlite::Connection& conn) {
  LV_TRY(std::optional<std::int64_t> v, conn.query_i64("PRAGMA user_version"));
  return v.value_or(0);
}

Result<void> rebuild(sqlite::Connection& conn) {
  // Not one transaction: the version is written last, so an open cut short
  // leaves another version and the next open rebuilds again.
  LV_CHECK(conn.exec(schema::kDrop));
  LV_CHECK(conn.exec(schema::kCreate));
  return conn.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
}

// `path` as a URI that opens it read-only, with the characters a URI gives
// a meaning percent-encoded.
std::string read_only_uri(const std::filesystem::path& path) {
  std::string uri = "file:";
  for (const char c : path_text(path)) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro";
}

bool has_user_tables(sqlite::Connection& conn) {
  const Result<std::optional<std::int64_t>> n = conn.query_i64(
      "SELECT count(*) FROM user.sqlite_master WHERE type = 'table' AND name IN ('session_flags', 'session_marks')");
  return n && n->value_or(0) == 2;
}

// The session queries read the user's flags and marks from analyses.db, so
// every index connection attaches it as `user`, read-only: the index never
// creates or migrates it (the AI subcommands and the application own it).
// It is an extra: when it is missing or cannot be attached, empty temporary
// tables of the same names stand in and the open goes on.
void attach_analyses(sqlite::Connection& conn, const std::filesystem::path& index_path) {
  const std::filesystem::path path = sibling(index_path, "analyses.db");
  std::error_code ec;
  bool attached = false;
  if (std::filesystem::exists(path, ec)) {
    if (auto stmt = conn.prepare("ATTACH DATABASE ?1 AS user")) {
      stmt->bind(1, read_only_uri(path));
      attached = stmt->run().has_value();
    }
    // A store whose first migration never ran has no tables to read.
    if (attached && !has_user_tables(conn)) attached = !conn.exec("DETACH DATABASE user");
  }
  if (attached) return;
  (void)conn.exec(
      "CREATE TEMP TABLE IF NOT EXISTS session_flags (key TEXT PRIMARY KEY, hidden INTEGER);"
      "CREATE TEMP TABLE IF NOT EXISTS session_marks (key TEXT PRIMARY KEY, starred INTEGER, note TEXT);");
}

}  // namespace

Result<Db> Db::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn, sqlite_rw::open(path));
  // Set before anything reads, so a file another writer holds is waited for.
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000;"));
  LV_TRY(const std::int64_t version, user_version(conn));
  // Checked before the pragmas below, which already change a file's header.
  LV_CHECK(check_ours(conn, path, version));
  LV_CHECK(conn.exec(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;"
      "PRAGMA cache_size=-8000; PRAGMA busy_timeout=5000; PRAGMA journal_size_limit=67108864;"));
  if (version != kSchemaVersion) LV_CHECK(rebuild(conn));
  // A version-6 file written before this index existed gains it here.
  LV_CHECK(conn.exec("CREATE INDEX IF NOT EXISTS idx_messages_kind_ts ON messages(kind, ts);"));
  LV_CHECK(reread_claude_once(conn));
  // What the batches wrote since the last refresh of the automatic flags.
  LV_CHECK(conn.exec(
      "CREATE TEMP TABLE touched_keys (key TEXT PRIMARY KEY) WITHOUT ROWID;"
      "CREATE TEMP TABLE touched_groups (agent TEXT, project_path TEXT, UNIQUE (agent, project_path));"));
  attach_analyses(conn, path);
  return Db(std::move(conn), std::nullopt);
}

Result<Db> Db::open_ro(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn,
         sqlite::Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000; PRAGMA cache_size=-4000;"));
  attach_analyses(conn, path);
  return Db(std::move(conn), FilteredViews());
}

Result<sqlite::Connection*> Db::conn() {
  if (views_) LV_CHECK(views_->sync(conn_));
  return &conn_;
}

Result<FileRows> Db::file_rows() {
  LV_TRY(sqlite::Statement stmt, conn_.prepare("SELECT path, size, mtime, offset, state FROM files"));
  FileRows rows;
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) break;
    rows.emplace(stmt.text(0), FileRow{.size = stmt.i64(1), .mtime = stmt.i64(2), .offset = stmt.i64(3),
                                       .state = stmt.text(4)});
  }
  return rows;
}

void Db::shrink() {
  if (auto c = conn()) (void)(*c)->exec("PRAGMA shrink_memory;");
}

void Db::trim_wal(const std::filesystem::path& path, std::uint64_t max_bytes) {
  std::filesystem::path wal = path;
  wal += "-wal";
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(wal, ec);
  if (ec || size <= max_bytes) return;
  if (auto c = conn()) (void)(*c)->exec("PRAGMA wal_checkpoint(TRUNCATE);");
}

}  // namespace lumivore_core::index
