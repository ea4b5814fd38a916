// The scanner keeps the index in step with the agents' logs. It owns the
// index's read-write connection and the parse pool; one `scan` is one
// incremental pass over every enabled adapter's files.
//
// Between passes it keeps nothing of its own: each pass starts again from
// the file rows of the index, so everything the next pass needs is what the
// writer stored. A file whose parse failed keeps its row and is planned
// again, with the same start, next time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "index/writer.h"
#include "base/error.h"
#include "scan/job.h"
#include "scan/pool.h"

namespace lumivore_core::scan {

// Where a file's parse starts and the state it resumes with.
struct Plan {
  std::uint64_t start = 0;
  adapters::ParseState state;

  friend bool operator==(const Plan&, const Plan&) = default;
};

// Decides by size alone (the modification time is never compared) whether
// a discovered file of `size` bytes needs a parse, given its stored row:
//   no row                                  -> from 0, fresh state
//   size equal to the stored size           -> none
//   size below the stored size (rewritten)  -> from 0, fresh state
//   size above it, and above the offset     -> from the offset, stored state
//                                              (from 0, fresh, when the
//                                              stored state does not decode)
//   size above it, equal to the offset      -> none
//   size above it, below the offset         -> from 0, fresh state
std::optional<Plan> plan_file(std::uint64_t size, const index::FileRow* stored);

// Whether plan_file resumes from the stored row, the only case that reads
// its state.
bool resumes(std::uint64_t size, const index::FileRow& stored);

class Scanner {
 public:
  // Starts the pool and opens the index read-write; the lines of logs that
  // exist only in the archive are read from archive.db beside the index.
  // Errors are returned without context; callers add their own.
  static Result<Scanner> open(const std::filesystem::path& index_path);

  Scanner(Scanner&&) noexcept = default;
  Scanner& operator=(Scanner&&) noexcept = default;

  // One pass on the calling thread, which it occupies throughout. The
  // pool's threads only parse; every write happens here. The pass holds the
  // index's scan lock (scan/lock.h), waiting first for a pass of another
  // scanner, in this process or another, to end.
  Result<ScanStats> scan(const Progress& progress);

  // Called once at the start of a pass that has to wait for another one.
  void set_on_wait(std::function<void()> on_wait) { on_wait_ = std::move(on_wait); }

  // Hands the connection's memory back and truncates a write-ahead log grown
  // past 64 MiB. Reports nothing.
  void shrink();
  // After a pass that parsed much: every pool thread, the connection and
  // the calling thread hand their free memory back.
  void return_memory();

  // Between passes the owner may run a task on each pool thread.
  ParsePool& pool() { return *pool_; }
  index::Writer& writer() { return writer_; }
  const std::filesystem::path& archive_path() const { return archive_path_; }

 private:
  Scanner(index::Writer writer, Adapters adapters, std::filesystem::path archive_path,
          std::unique_ptr<ParsePool> pool)
      : writer_(std::move(writer)),
        adapters_(std::move(adapters)),
        archive_path_(std::move(archive_path)),
        pool_(std::move(pool)) {}

  struct Candidates;
  void find_gone_files(const std::vector<std::string>& off, std::vector<ScanJob>& out) const;
  Result<std::vector<ScanJob>> plan(Candidates candidates, ScanStats& stats);

  index::Writer writer_;
  Adapters adapters_;
  std::filesystem::path archive_path_;
  std::function<void()> on_wait_;
  // Last, so its threads stop before the connection closes.
  std::unique_ptr<ParsePool> pool_;
};

}  // namespace lumivore_core::scan
