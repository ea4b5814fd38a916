/*
 * Finds and prepares a per-user scratch directory, lumivore-ai- followed by the user id, under
 * TMPDIR or /tmp. dirs gives both the plain path and the one under the resolved temp directory,
 * which differ when the temp path goes through a link. ensure creates the directory with mode
 * 0700, checks through a descriptor opened without following links that it is a directory the user
 * owns, and tightens its mode.
 */
#include "base/ai_scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/env.h"
#include "base/unique_fd.h"

namespace lumivore_core::ai_scratch {

std::filesystem::path temp_dir() {
  auto tmp = getenv_str("TMPDIR");
  // An empty TMPDIR is treated as unset.
  if (!tmp || tmp->empty()) return "/tmp";
  return *tmp;
}

std::filesystem::path dir() { return temp_dir() / ("lumivore-ai-" + std::to_string(::getuid())); }

std::vector<std::filesystem::path> dirs() {
  std::filesystem::path plain = dir();
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::canonical(temp_dir(), ec);
  // If the temp directory cannot be resolved, both entries are the plain path.
  std::filesystem::path canonical = ec ? plain : temp / plain.filename();
  return {std::move(plain), std::move(canonical)};
}

Result<std::filesystem::path> ensure() {
  const std::filesystem::path path = dir();
  const std::string shown = path.string();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return fail(Error(ec.message()).context(path.parent_path().string()));
  // An existing entry is accepted here and checked below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(Error(os_error_text(errno)).context(shown));
  // Opened without following a link, then checked through the descriptor,
  // so the checked directory is the one that stays in place.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    const int code = errno;
    if (code == ELOOP || code == ENOTDIR) return fail(Error("not a directory of its own (a link or a file)").context(shown));
    return fail(Error(os_error_text(code)).context(shown));
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return fail(Error(os_error_text(errno)).context(shown));
  if (st.st_uid != ::getuid()) return fail(Error("owned by another user").context(shown));
  // Only group or other bits trigger fchmod, so 0750 becomes 0700.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) return fail(Error(os_error_text(errno)).context(shown));
  return path;
}

}  // namespace lumivore_core::ai_scratch
