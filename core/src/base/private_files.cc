#include "base/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/unique_fd.h"

namespace lumivore_core::private_files {

Result<void> create_dir(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return {};
  const std::filesystem::path parent = dir.parent_path();
  if (parent != dir) LV_CHECK(create_dir(parent));
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  // Another process may have made it meanwhile; a file in its place is no directory.
  int err = errno;
  if (err == EEXIST) {
    if (std::filesystem::is_directory(dir, ec)) return {};
    err = ENOTDIR;
  }
  return fail(Error(os_error_text(err)).context("create directory " + dir.string()));
}

void create_file(const std::filesystem::path& path) {
  // Failures are the opener's to report, with its own words.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
}

}  // namespace lumivore_core::private_files
