/*
 * Gives each index one scanning process at a time by taking an exclusive flock on a file beside
 * it. The lock is tried without blocking first, so on_wait runs only when another holder really
 * has it; only then does acquire block.
 */
#include "scan/lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "base/private_files.h"
#include "base/utf8.h"

namespace lumivore_core::scan {
namespace {

// Reads errno, so it must run straight after the failing call.
Unexpected os_error(std::string_view what, const std::filesystem::path& path) {
  return fail(std::string(what) + " " + utf8::lossy(path.native()) + ": " + std::strerror(errno));
}

// Retries flock when a signal interrupts it, both while waiting and while not.
int lock(int fd, int how) {
  int rc = 0;
  do {
    rc = ::flock(fd, how);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

std::filesystem::path ScanLock::path_for(const std::filesystem::path& index_path) {
  std::filesystem::path path = index_path;
  path += ".lock";
  return path;
}

Result<ScanLock> ScanLock::acquire(const std::filesystem::path& index_path, const std::function<void()>& on_wait) {
  const std::filesystem::path path = path_for(index_path);
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, private_files::kFileMode));
  if (!fd) return os_error("open scan lock", path);
  if (lock(fd.get(), LOCK_EX | LOCK_NB) == 0) return ScanLock(std::move(fd));
  // Any failure other than contention is reported at once, without waiting.
  if (errno != EWOULDBLOCK) return os_error("lock", path);
  if (on_wait) on_wait();
  // Blocks until the holder closes its descriptor or exits.
  if (lock(fd.get(), LOCK_EX) != 0) return os_error("lock", path);
  return ScanLock(std::move(fd));
}

}  // namespace lumivore_core::scan
