// The bulk pass: a scan that writes much at once (a cold scan, or one far
// behind its logs) shares transactions between batches and builds the
// full-text rows of what it added in one sweep at its end, instead of
// merging them into the full-text index batch by batch.
#include <chrono>
#include <string_view>

#include "index/writer.h"

namespace lumivore_core::index {
namespace {

// The first message id whose full-text row is still to be built; stored
// before any such row is committed and removed with the sweep that builds
// them, in one transaction.
constexpr std::string_view kMarkPending =
    "INSERT OR IGNORE INTO meta (key, value) SELECT 'fts_pending_from', coalesce(max(id), 0) + 1 FROM messages";
constexpr std::string_view kReadPending = "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'fts_pending_from'";
constexpr std::string_view kClearPending = "DELETE FROM meta WHERE key = 'fts_pending_from'";
// In id order, the order the full-text index appends fastest. The plus sign
// keeps the kind index out of the plan: the id range is the narrower one.
constexpr std::string_view kSweep =
    "INSERT INTO messages_fts(rowid, text) SELECT id, text FROM messages "
    "WHERE id >= ?1 AND +kind IN ('user','assistant') ORDER BY id";

// Full-text rows deleted by re-read transcripts since the last compaction.
constexpr std::string_view kAddDeleted =
    "INSERT INTO meta (key, value) VALUES ('fts_deleted', ?1) "
    "ON CONFLICT (key) DO UPDATE SET value = CAST(value AS INTEGER) + excluded.value";
constexpr std::string_view kReadDeleted = "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'fts_deleted'";
constexpr std::string_view kClearDeleted = "DELETE FROM meta WHERE key = 'fts_deleted'";

constexpr std::string_view kIndexedRows = "SELECT count(*) FROM messages_fts_docsize";
constexpr std::string_view kOptimize = "INSERT INTO messages_fts(messages_fts) VALUES('optimize')";

std::uint64_t rows_of(std::span<const model::FileDelta> batch) {
  std::uint64_t rows = 0;
  for (const model::FileDelta& d : batch) rows += d.messages.size() + d.usage.size();
  return rows;
}

}  // namespace

Result<void> finish_deferred(sqlite::Connection& conn) {
  LV_TRY(const std::optional<std::int64_t> from, conn.query_i64(kReadPending));
  if (!from) return {};
  // One transaction: the full-text index merges its segments as it goes,
  // and each commit would end the segment it is filling.
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn, "BEGIN IMMEDIATE"));
  {
    LV_TRY(sqlite::Statement sweep, conn.cached(kSweep));
    sweep.bind(1, *from);
    LV_CHECK(sweep.run());
  }
  LV_CHECK(conn.exec(kClearPending));
  return tx.commit();
}

Result<void> count_fts_deleted(sqlite::Connection& conn, std::int64_t rows) {
  LV_TRY(sqlite::Statement add, conn.cached(kAddDeleted));
  add.bind(1, rows);
  return add.run();
}

Result<void> Writer::begin_bulk(std::uint64_t rows_per_commit) {
  if (in_bulk()) return {};
  LV_CHECK(conn_.exec(kMarkPending));
  LV_TRY(const std::optional<std::int64_t> from, conn_.query_i64(kReadPending));
  if (!from) return fail("the bulk pass's start was not stored");
  fts_from_ = *from;
  bulk_rows_ = 0;
  bulk_commit_rows_ = rows_per_commit;
  // Checkpoints wait for the end of the pass: each one syncs the log and
  // the file, and a page the pass writes again would be copied twice.
  LV_CHECK(conn_.exec("PRAGMA wal_autocheckpoint=0"));
  return {};
}

Result<void> Writer::apply_bulk(std::span<const model::FileDelta> batch) {
  if (!bulk_open_) {
    LV_CHECK(conn_.exec("BEGIN IMMEDIATE"));
    bulk_open_ = true;
    bulk_began_ = std::chrono::steady_clock::now();
  }
  // The savepoint keeps a failed batch from taking the earlier ones of the
  // transaction with it.
  LV_CHECK(conn_.exec("SAVEPOINT batch"));
  for (const model::FileDelta& d : batch) {
    if (auto applied = apply_delta(d); !applied) {
      (void)conn_.exec("ROLLBACK TO batch; RELEASE batch");
      (void)commit_bulk();
      return applied;
    }
  }
  LV_CHECK(conn_.exec("RELEASE batch"));
  bulk_rows_ += rows_of(batch);
  // Another writer waits at most its busy time-out for the lock.
  if (bulk_rows_ >= bulk_commit_rows_ || std::chrono::steady_clock::now() - bulk_began_ > kBulkHold)
    return commit_bulk();
  return {};
}

Result<void> Writer::commit_bulk() {
  if (!bulk_open_) return {};
  bulk_open_ = false;
  bulk_rows_ = 0;
  if (auto committed = conn_.exec("COMMIT"); !committed) {
    (void)conn_.exec("ROLLBACK");
    return committed;
  }
  // A pass over gigabytes of logs still moves its log into the file now and
  // then, so the log stays within a bound on disk.
  if (wal_size() > kBulkWalBytes) (void)conn_.exec("PRAGMA wal_checkpoint(PASSIVE)");
  return {};
}

Result<void> Writer::end_bulk() {
  if (in_bulk()) {
    fts_from_.reset();
    Result<void> committed = commit_bulk();
    if (committed) committed = finish_deferred(conn_);
    // SQLite's default; the next commit checkpoints what the pass wrote.
    (void)conn_.exec("PRAGMA wal_autocheckpoint=1000");
    if (!committed) return committed;
  }
  return compact_after_rewrites();
}

Result<void> Writer::compact_after_rewrites() {
  LV_TRY(const std::optional<std::int64_t> deleted, conn_.query_i64(kReadDeleted));
  if (deleted.value_or(0) < static_cast<std::int64_t>(kCompactAfterRewrites)) return {};
  LV_TRY(const std::optional<std::int64_t> indexed, conn_.query_i64(kIndexedRows));
  if (*deleted * 4 < indexed.value_or(0)) return {};
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn_, "BEGIN IMMEDIATE"));
  LV_CHECK(conn_.exec(kOptimize));
  LV_CHECK(conn_.exec(kClearDeleted));
  return tx.commit();
}

}  // namespace lumivore_core::index
