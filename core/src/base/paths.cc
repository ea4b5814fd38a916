/*
 * Resolves the home directory from the environment or the passwd entry and chooses the data
 * directory, preferring override variables, then the XDG location, then an earlier location that
 * already exists.
 */
#include "base/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "base/env.h"

namespace lumivore_core::paths {
namespace {

std::filesystem::path passwd_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // Any lookup failure gives an empty path.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

bool present(const std::filesystem::path& p) {
  std::error_code ec;
  // The error_code overload makes a directory that cannot be examined count as absent instead of
  // throwing.
  return std::filesystem::exists(p, ec);
}

}  // namespace

std::filesystem::path home() {
  if (auto v = env_path("HOME")) return *v;
  if (auto v = getenv_str("HOME")) return *v;
  if (auto v = getenv_str("USERPROFILE")) return *v;
  return passwd_home();
}

DataDir locate_data_dir() {
  for (const char* name : {"LUMIVORE_DATA_DIR", "QW_DATA_DIR"}) {
    // The first override set is used as given, without an absolute-path check.
    if (auto v = getenv_str(name)) return {*v, std::string("set by $") + name};
  }
  const std::filesystem::path home_dir = home();
  // A relative XDG_DATA_HOME is invalid and ignored, as the convention says.
  const std::optional<std::string> xdg = getenv_str("XDG_DATA_HOME");
  const bool xdg_valid = xdg && std::filesystem::path(*xdg).is_absolute();
  DataDir chosen{(xdg_valid ? std::filesystem::path(*xdg) : home_dir / ".local" / "share") / "Lumivore",
                 xdg_valid ? "$XDG_DATA_HOME/Lumivore" : "the default, ~/.local/share/Lumivore"};
  // An existing chosen directory always wins over the earlier one.
  if (present(chosen.path)) return chosen;

  const std::filesystem::path earlier_base = home_dir / "Library" / "Application Support";
  const std::filesystem::path earlier = earlier_base / "Lumivore";
  // The legacy directory is renamed only when the earlier one is missing; a failed rename leaves
  // both as they were and falls through.
  if (!present(earlier) && present(earlier_base / "Quillwork")) {
    std::error_code ec;
    std::filesystem::rename(earlier_base / "Quillwork", earlier, ec);  // a lost race or refusal is ignored
  }
  if (present(earlier)) {
    return {earlier, "the earlier ~/Library/Application Support/Lumivore, kept while " + chosen.path.string() +
                         " does not exist"};
  }
  return chosen;
}

std::filesystem::path data_dir() { return locate_data_dir().path; }

}  // namespace lumivore_core::paths
