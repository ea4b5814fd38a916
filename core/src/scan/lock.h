// One scan at a time per index: the command-line tool and the desktop
// application may both scan the same index, and two passes at once would
// wait on each other's write transactions until one gave up with "database
// is locked". An advisory lock (flock) on a file beside the index makes the
// second pass wait for the first and then run its own incremental pass.
#pragma once

#include <filesystem>
#include <functional>

#include "base/error.h"
#include "base/unique_fd.h"

namespace lumivore_core::scan {

class ScanLock {
 public:
  // The lock file of the index at `index_path`: "index.db.lock" beside it.
  static std::filesystem::path path_for(const std::filesystem::path& index_path);

  // Takes the lock, creating its file when missing. When another holder
  // has it, calls `on_wait` once (when set) and waits until it is free.
  // Fails with the file's path and the system's error.
  static Result<ScanLock> acquire(const std::filesystem::path& index_path, const std::function<void()>& on_wait);

  ScanLock(ScanLock&&) noexcept = default;
  ScanLock& operator=(ScanLock&&) noexcept = default;

 private:
  explicit ScanLock(UniqueFd fd) : fd_(std::move(fd)) {}

  // Closing the file releases the lock, also when the process dies.
  UniqueFd fd_;
};

}  // namespace lumivore_core::scan
