// The index database (index.db): a cache of everything the adapters extract
// from the agents' logs, plus the per-file read progress that lets a scan
// resume a grown log. All of it can be rebuilt from the logs, so a file at
// any other schema version is dropped and rebuilt empty.
//
// One read-write `Db` belongs to the scanner; every reader opens its own
// read-only `Db`. A `Db` is used by one thread at a time (its connection has
// no SQLite mutex). The desktop application and the command-line tool may
// open the same file at once: write-ahead logging and the 5 s busy time-out
// are the only coordination.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "agents_off.h"
#include "db_path.h"
#include "error.h"
#include "model.h"
#include "sqlite.h"

namespace lumivore_core::db {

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

// The SQL condition that recognises the program's own AI runs: sessions whose
// project_path (the bare column name) is the runner's scratch directory, in
// its plain and its canonical form. Built afresh on every call, since the
// temporary directory comes from the environment.
std::string ai_run_clause();

class Db {
 public:
  // The scanner's connection: creates the directory and the file when
  // missing and rebuilds the schema when its version is not 6. A file at
  // version 0 that holds tables of its own is another application's database
  // (a mistaken LUMIVORE_DB) and is refused untouched.
  static Result<Db> open(const std::filesystem::path& path);
  // A reader's connection; the file must exist, and is never created.
  static Result<Db> open_ro(const std::filesystem::path& path);

  Db(Db&&) noexcept = default;
  Db& operator=(Db&&) noexcept = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // The connection every query runs on. On a read-only Db it first brings
  // the views that hide switched-off agents in step with the set, failing
  // when they cannot be (rather than showing those agents' rows). On the
  // read-write Db it never fails. Valid as long as the Db.
  Result<sqlite::Connection*> conn();

  // While set, the time-range queries leave out the program's own AI runs.
  // Its owner sets it for a run of queries and restores it afterwards.
  bool hide_ai_runs() const { return hide_ai_runs_; }
  void set_hide_ai_runs(bool hide) { hide_ai_runs_ = hide; }

  // Every row of the files table, keyed by path.
  Result<FileRows> file_rows();

  // Writes a batch of parse results in one transaction: readers see all of
  // it or nothing, and a failure leaves the database as it was (the files
  // rows keep their old offsets, so the next scan reads the same bytes).
  // The error is the failing statement's, without added context.
  Result<void> apply(std::span<const model::FileDelta> batch);

  // Recomputes, for every main session, whether a script or a tool rather
  // than a person started it; returns how many flags changed.
  Result<std::int64_t> refresh_auto();

  // Returns the connection's cache memory; failures are ignored.
  void shrink();
  // Checkpoints and truncates the write-ahead log of the database at `path`
  // when it has grown past `max_bytes`; failures are ignored.
  void trim_wal(const std::filesystem::path& path, std::uint64_t max_bytes);

 private:
  Db(sqlite::Connection conn, std::optional<FilteredViews> views)
      : views_(std::move(views)), conn_(std::move(conn)) {}

  Result<void> apply_delta(const model::FileDelta& delta);

  // Present only on a read-only Db: the writer never filters.
  std::optional<FilteredViews> views_;
  sqlite::Connection conn_;
  bool hide_ai_runs_ = false;
};

}  // namespace lumivore_core::db
