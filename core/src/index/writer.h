// The index database's writing side (index.db): a cache of everything the
// adapters extract from the agents' logs, plus the per-file read progress
// that lets a scan resume a grown log. All of it can be rebuilt from the
// logs, so a file at any other schema version is dropped and rebuilt empty.
//
// One `Writer` belongs to the scanner; every query runs on a `Reader`
// (index/reader.h). A Writer is used by one thread at a time (its
// connection has no SQLite mutex). The desktop application and the
// command-line tool may open the same file at once: write-ahead logging and
// the 5 s busy time-out are the only coordination.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.h"
#include "base/sqlite.h"
#include "index/fragments.h"
#include "model/model.h"

namespace lumivore_core::index {

inline constexpr std::int64_t kSchemaVersion = 6;

// The stored read progress of one log file.
struct FileRow {
  std::int64_t size = 0;
  std::int64_t mtime = 0;
  std::int64_t offset = 0;  // where the next parse resumes
  std::string state;        // the adapter's ParseState as JSON text

  friend bool operator==(const FileRow&, const FileRow&) = default;
};

// Keyed by the file's path text.
using FileRows = std::unordered_map<std::string, FileRow>;

// What a pass plans from for every file: its row without the state.
struct FileProgress {
  std::int64_t size = 0;
  std::int64_t offset = 0;
};

// A bulk pass's transaction ends after this many rows or this long.
inline constexpr std::uint64_t kBulkRows = 200000;
inline constexpr std::chrono::milliseconds kBulkHold{2000};
// A bulk pass checkpoints after a commit that left a longer write-ahead log.
inline constexpr std::uintmax_t kBulkWalBytes = std::uintmax_t{256} << 20;
// Re-read transcripts leave their old full-text rows behind as deletions
// that every search for their words walks until the segments merge; once
// passes have rewritten at least this many rows and a quarter of the index,
// it is merged into one segment. After re-reading every log of a 1 GB index
// a common word's first page took 15 times as long. The count is kept in the
// index, as many short passes of separate processes add up as well.
inline constexpr std::uint64_t kCompactAfterRewrites = 1000;

// disk_size leaves a write-ahead log of at most this share of the file alone.
inline constexpr std::uintmax_t kUncountedWalShare = 64;

class Writer {
 public:
  // Creates the directory and the file when missing and rebuilds the schema
  // when its version is not 6. A file at version 0 that holds tables of its
  // own is another application's database (a mistaken LUMIVORE_DB) and is
  // refused untouched.
  static Result<Writer> open(const std::filesystem::path& path);

  Writer(Writer&&) noexcept = default;
  Writer& operator=(Writer&&) noexcept = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Every row of the files table, keyed by path.
  Result<FileRows> file_rows();
  // Calls `visit` with each row's path and progress, keeping nothing: the
  // view is valid during the call only. The rows are read through a page
  // cache of a few pages, so a pass that finds little to do touches little
  // fresh memory for them.
  Result<void> each_file_progress(const std::function<void(std::string_view, FileProgress)>& visit);
  // One file's stored state; empty without a row.
  Result<std::string> file_state(std::string_view path);

  // Writes a batch of parse results in one transaction: readers see all of
  // it or nothing, and a failure leaves the database as it was (the files
  // rows keep their old offsets, so the next scan reads the same bytes).
  // The error is the failing statement's, without added context.
  Result<void> apply(std::span<const model::FileDelta> batch);

  // Recomputes whether a script or a tool rather than a person started the
  // main sessions the batches since the last refresh touched (and the others
  // of their agent and project); the own AI runs in `own_runs` count as
  // scripts. Returns how many flags changed.
  Result<std::int64_t> refresh_auto(sql::OwnRunDirs own_runs);

  // A pass that writes much at once: the batches share transactions of
  // about `rows_per_commit` rows or kBulkHold (each batch still all or
  // nothing), checkpoints wait for its end, and the full-text rows of the
  // messages it adds are built in one sweep at the end. The point that
  // sweep starts from is stored before any row it covers, so the next pass
  // completes one that was killed (finish_deferred).
  Result<void> begin_bulk(std::uint64_t rows_per_commit = kBulkRows);
  // Commits the open transaction and builds what was deferred, then
  // compacts the full-text index when much of it was rewritten (below).
  // Outside a bulk pass only the compaction may run.
  Result<void> end_bulk();
  bool in_bulk() const { return fts_from_.has_value(); }

  // A pass marks the index while it writes. A mark found at the start of a
  // pass was left by one that never ended (killed, or the machine went
  // down): the quick check looks the file over before anything is written
  // on, and a damaged index is the error, with how to rebuild it.
  Result<void> check_unfinished_pass();
  Result<void> mark_pass(bool writing);

  // Returns the connection's cache memory; failures are ignored.
  void shrink();
  // Checkpoints and truncates the write-ahead log when it has grown past
  // `max_bytes`; failures are ignored.
  void trim_wal(std::uint64_t max_bytes);
  // The file's size with what a checkpoint could not move out of the
  // write-ahead log (a reader holding it back): what the index takes on disk.
  // A log of at most 1/kUncountedWalShare of the file is neither
  // checkpointed nor counted.
  std::uintmax_t disk_size();

  // The unfiltered connection, for the index's own upkeep and for tests
  // that set up rows no parse gives.
  sqlite::Connection& conn() { return conn_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  Writer(sqlite::Connection conn, std::filesystem::path path) : conn_(std::move(conn)), path_(std::move(path)) {}

  Result<void> apply_delta(const model::FileDelta& delta);
  Result<void> apply_bulk(std::span<const model::FileDelta> batch);
  Result<void> commit_bulk();
  Result<void> compact_after_rewrites();
  std::uintmax_t wal_size() const;

  sqlite::Connection conn_;
  std::filesystem::path path_;
  // Set during a bulk pass: messages from this id on have no full-text row yet.
  std::optional<std::int64_t> fts_from_;
  bool bulk_open_ = false;  // the bulk pass's transaction is open
  std::uint64_t bulk_rows_ = 0;
  std::uint64_t bulk_commit_rows_ = 0;
  std::chrono::steady_clock::time_point bulk_began_;
};

// Adds to the count of full-text rows that re-read transcripts deleted.
Result<void> count_fts_deleted(sqlite::Connection& conn, std::int64_t rows);

// Completes the full-text rows a bulk pass left unbuilt (one killed before
// its end); a no-op when none are pending.
Result<void> finish_deferred(sqlite::Connection& conn);

}  // namespace lumivore_core::index
