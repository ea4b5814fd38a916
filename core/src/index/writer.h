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

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

  // Returns the connection's cache memory; failures are ignored.
  void shrink();
  // Checkpoints and truncates the write-ahead log when it has grown past
  // `max_bytes`; failures are ignored.
  void trim_wal(std::uint64_t max_bytes);
  // The file's size with what a checkpoint could not move out of the
  // write-ahead log (a reader holding it back): what the index takes on disk.
  std::uintmax_t disk_size();

  // The unfiltered connection, for the index's own upkeep and for tests
  // that set up rows no parse gives.
  sqlite::Connection& conn() { return conn_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  Writer(sqlite::Connection conn, std::filesystem::path path) : conn_(std::move(conn)), path_(std::move(path)) {}

  Result<void> apply_delta(const model::FileDelta& delta);

  sqlite::Connection conn_;
  std::filesystem::path path_;
};

}  // namespace lumivore_core::index
