#include "index/writer.h"

#include <system_error>

#include "base/sqlite_rw.h"
#include "index/attach.h"
#include "index/damage.h"
#include "index/reread.h"
#include "index/rollup.h"
#include "index/schema.h"

namespace lumivore_core::index {
namespace {

constexpr const char* kCacheSize = "PRAGMA cache_size=-8000;";

Result<std::int64_t> user_version(sqlite::Connection& conn) {
  LV_TRY(std::optional<std::int64_t> v, conn.query_i64("PRAGMA user_version"));
  return v.value_or(0);
}

Result<void> rebuild(sqlite::Connection& conn) {
  // One transaction with the version: an open killed half-way through the
  // tables would leave a file at version 0 with only some of them, which
  // check_ours then takes for another application's.
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn, "BEGIN IMMEDIATE"));
  LV_CHECK(conn.exec(schema::kDrop));
  LV_CHECK(conn.exec(schema::kCreate));
  LV_CHECK(conn.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion)));
  return tx.commit();
}

std::uintmax_t size_or_zero(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

std::filesystem::path wal_of(const std::filesystem::path& path) {
  std::filesystem::path wal = path;
  wal += "-wal";
  return wal;
}

// A version-6 file written before the pending tables existed gains them
// with every main session queued, since its flags may lag behind its rows.
Result<void> add_auto_pending(sqlite::Connection& conn) {
  LV_TRY(const std::optional<std::int64_t> present,
         conn.query_i64("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'auto_pending'"));
  if (present.value_or(0) > 0) return {};
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn, "BEGIN IMMEDIATE"));
  LV_CHECK(conn.exec(schema::kCreate));
  LV_CHECK(conn.exec("INSERT OR IGNORE INTO auto_pending SELECT key FROM sessions WHERE kind = 'main'"));
  return tx.commit();
}

// A version-6 file written before the kind index existed, or before it
// carried the session, gains today's here.
Result<void> ensure_kind_index(sqlite::Connection& conn) {
  LV_TRY(const std::optional<std::int64_t> current,
         conn.query_i64("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'idx_messages_kind_ts' "
                        "AND sql LIKE '%session_key%'"));
  if (current.value_or(0) > 0) return {};
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn, "BEGIN IMMEDIATE"));
  LV_CHECK(conn.exec("DROP INDEX IF EXISTS idx_messages_kind_ts;"
                     "CREATE INDEX idx_messages_kind_ts ON messages(kind, ts, session_key);"));
  return tx.commit();
}

}  // namespace

Result<Writer> Writer::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn, sqlite_rw::open(path));
  // Set before anything reads, so a file another writer holds is waited for.
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000;"));
  LV_TRY(const std::int64_t version, user_version(conn));
  // Checked before the pragmas below, which already change a file's header.
  // The rebuild on another version is only for files that are ours: one
  // that a mistaken LUMIVORE_DB pointed at another application's database
  // would drop nothing of it but would add our tables and switch its
  // journal mode.
  LV_CHECK(check_ours(conn, path, version));
  // Temporary data goes to files: each batch's savepoint keeps the prior
  // content of every page it changes, which in memory grew with the index
  // (the usage rows' random keys reach ever more pages per batch).
  LV_CHECK(conn.exec(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=FILE;"
      "PRAGMA busy_timeout=5000; PRAGMA journal_size_limit=67108864;"));
  LV_CHECK(conn.exec(kCacheSize));
  if (version != kSchemaVersion) LV_CHECK(rebuild(conn));
  LV_CHECK(ensure_kind_index(conn));
  LV_CHECK(rollup::ensure(conn));
  LV_CHECK(reread_claude_once(conn));
  LV_CHECK(add_auto_pending(conn));
  AnalysesAttachment().sync(conn, path);
  return Writer(std::move(conn), path);
}

Result<FileRows> Writer::file_rows() {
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

Result<void> Writer::each_file_progress(const std::function<void(std::string_view, FileProgress)>& visit) {
  // The cache's usual size is set again before anything else reads; the
  // pages it drops go back to the allocator for the writes.
  LV_CHECK(conn_.exec("PRAGMA cache_size=16;"));
  Result<void> read = [&]() -> Result<void> {
    LV_TRY(sqlite::Statement stmt, conn_.prepare("SELECT path, size, offset FROM files"));
    for (;;) {
      LV_TRY(const bool more, stmt.step());
      if (!more) return {};
      visit(stmt.view(0), FileProgress{.size = stmt.i64(1), .offset = stmt.i64(2)});
    }
  }();
  LV_CHECK(conn_.exec(kCacheSize));
  return read;
}

Result<std::string> Writer::file_state(std::string_view path) {
  LV_TRY(sqlite::Statement stmt, conn_.prepare("SELECT state FROM files WHERE path = ?1"));
  stmt.bind(1, path);
  LV_TRY(const bool row, stmt.step());
  return row ? stmt.text(0) : std::string();
}

Result<void> Writer::check_unfinished_pass() {
  LV_TRY(const std::optional<std::int64_t> marked,
         conn_.query_i64("SELECT count(*) FROM meta WHERE key = 'pass_open'"));
  if (marked.value_or(0) == 0) return {};
  if (std::optional<Error> found = quick_check(conn_)) {
    return fail(std::move(*found).context(damaged_index_text(path_)));
  }
  return mark_pass(false);
}

Result<void> Writer::mark_pass(bool writing) {
  return conn_.exec(writing ? "INSERT OR REPLACE INTO meta (key, value) VALUES ('pass_open', '1')"
                            : "DELETE FROM meta WHERE key = 'pass_open'");
}

void Writer::shrink() { (void)conn_.exec("PRAGMA shrink_memory;"); }

std::uintmax_t Writer::wal_size() const { return size_or_zero(wal_of(path_)); }

void Writer::trim_wal(std::uint64_t max_bytes) {
  if (wal_size() <= max_bytes) return;
  (void)conn_.exec("PRAGMA wal_checkpoint(TRUNCATE);");
}

// A fresh index may still hold most of its pages in the write-ahead log.
// A checkpoint moves them into the file; when a reader keeps it from
// finishing, the log's size is counted as well. A log small beside the file
// is left alone: it cannot move the size by more than its share, while the
// checkpoint's syncs, and the sync of the log's header when the next pass
// starts the log again, cost a small pass more than its writes.
std::uintmax_t Writer::disk_size() {
  const std::uintmax_t file = size_or_zero(path_);
  if (wal_size() <= file / kUncountedWalShare) return file;
  bool complete = false;
  if (auto stmt = conn_.prepare("PRAGMA wal_checkpoint(PASSIVE)"); stmt && stmt->step().value_or(false))
    complete = stmt->i64(0) == 0 && stmt->i64(1) == stmt->i64(2);
  return size_or_zero(path_) + (complete ? 0 : size_or_zero(wal_of(path_)));
}

}  // namespace lumivore_core::index
