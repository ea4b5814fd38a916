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
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

}  // namespace

std::filesystem::path home() {
  if (auto v = env("HOME")) return *v;
  if (auto v = getenv_str("HOME")) return *v;
  if (auto v = getenv_str("USERPROFILE")) return *v;
  return passwd_home();
}

std::filesystem::path data_dir() {
  if (auto v = env("DATA_DIR")) return *v;
  const std::filesystem::path base = home() / "Library" / "Application Support";
  std::filesystem::path dir = base / "Lumivore";
  const std::filesystem::path legacy = base / "Quillwork";
  std::error_code ec;
  const bool dir_exists = std::filesystem::exists(dir, ec);
  if (!dir_exists && std::filesystem::exists(legacy, ec)) {
    std::filesystem::rename(legacy, dir, ec);  // a lost race or refusal is ignored
  }
  return dir;
}

}  // namespace lumivore_core::paths
