/*
 * Implements the helpers declared in temp_env.h: a directory made by mkdtemp and removed with its
 * contents on destruction, environment changes undone in reverse order, whole-file write, append
 * and read, and paths into the source tree.
 */
#include "testing/temp_env.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumivore_core::testing {

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, which is why it gets the string's writable buffer; the
  // directory is created with owner-only permissions.
  std::string tmpl = (std::filesystem::temp_directory_path() / "lumivore-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

// Every filesystem call takes an error_code, so the destructor never throws; an error just ends
// the walk, and remove_all still tries.
TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; make them writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Adds owner read, write and execute to each entry, keeping its other bits, so remove_all can
    // delete the contents of directories a test made read-only.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  }
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::~ScopedEnv() {
  // Restores in reverse, so a name set twice ends with its value from before the first set: TZ set
  // to A, then to B, saves (TZ, original) and (TZ, A); restoring A, then the original, leaves the
  // original.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
}

void ScopedEnv::remember(const std::string& name) {
  const char* old = std::getenv(name.c_str());
  // A variable that was not set is saved as nullopt, so the destructor unsets it rather than
  // setting it to an empty string.
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

ScopedEnv& ScopedEnv::set(const std::string& name, const std::string& value) {
  remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
  return *this;
}

ScopedEnv& ScopedEnv::unset(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
  return *this;
}

ScopedEnv& ScopedEnv::unset_agent_folders() {
  for (const char* name :
       {"CLAUDE_CONFIG_DIR", "CODEX_HOME", "XDG_CONFIG_HOME", "KIMI_CODE_HOME", "XDG_DATA_HOME", "PI_CODING_AGENT_DIR",
        "PI_CODING_AGENT_SESSION_DIR", "PI_CONFIG_DIR", "DSH_HOME", "CODEBUDDY_CONFIG_DIR", "LUMIVORE_DB", "QW_DB",
        "QW_HOME", "QW_DATA_DIR"}) {
    unset(name);
  }
  return *this;
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  // trunc replaces any earlier content; a file that cannot be opened is skipped without an error.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void append_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A missing or unreadable file yields an empty string, not an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path source_dir() {
  // LUMIVORE_SOURCE_DIR wins when set; otherwise the tests must run from the repository's root.
  if (const char* dir = std::getenv("LUMIVORE_SOURCE_DIR")) return dir;
  return std::filesystem::current_path();
}

std::filesystem::path agent_fixtures(std::string_view agent) {
  return source_dir() / "core/src/adapters/testdata/shared" / agent;
}

}  // namespace lumivore_core::testing
