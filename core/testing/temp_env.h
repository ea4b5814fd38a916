// Test helpers: a temporary directory removed at the end of the test, and
// environment variables set or unset for the test's duration.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivore_core::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Restores every variable it touched when destroyed.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ScopedEnv& set(const std::string& name, const std::string& value);
  ScopedEnv& unset(const std::string& name);
  // Unsets every variable that sends an agent's log reader, or the index,
  // somewhere else than below the test's home and data directory.
  ScopedEnv& unset_agent_folders();

 private:
  void remember(const std::string& name);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Writes `content` to `path`, creating parent directories.
void write_file(const std::filesystem::path& path, std::string_view content);
void append_file(const std::filesystem::path& path, std::string_view content);
std::string read_file(const std::filesystem::path& path);

// The repository's root.
std::filesystem::path source_dir();

// Real logs of one agent ("claude", "codex", "pi") kept in the tree with
// their licences, laid out as the agent keeps them.
std::filesystem::path agent_fixtures(std::string_view agent);

}  // namespace lumivore_core::testing
