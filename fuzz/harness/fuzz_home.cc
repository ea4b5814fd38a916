/*
 * Gives the fuzzing process one temporary directory with home and data folders, made on the first
 * call to fuzz_home(). The environment is pointed into it: HOME, the app's variables, the XDG
 * folders and TMPDIR. The agents' own variables are removed. The folder is deleted when the static
 * is destroyed at exit.
 */
#include "harness/fuzz_home.h"

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace lumivore_fuzz {
namespace {

struct Home {
  Home() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumivore-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the real name; without a folder no
    // target can run.
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    std::filesystem::create_directories(path / "home");
    std::filesystem::create_directories(path / "data");
    ::setenv("HOME", (path / "home").c_str(), 1);
    ::setenv("LUMIVORE_HOME", (path / "home").c_str(), 1);
    ::setenv("LUMIVORE_DATA_DIR", (path / "data").c_str(), 1);
    ::setenv("LUMIVORE_DB", (path / "data" / "index.db").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path / "home" / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path / "home" / ".local" / "share").c_str(), 1);
    ::setenv("TMPDIR", path.c_str(), 1);
    // Agents' own home variables would lead the adapters out of the fuzz home.
    for (const char* name : {"QW_HOME", "QW_DATA_DIR", "QW_DB", "CLAUDE_CONFIG_DIR", "CLAUDE_HOME", "CODEX_HOME",
                             "KIMI_CODE_HOME", "DSH_HOME", "CODEBUDDY_CONFIG_DIR", "PI_CODING_AGENT_SESSION_DIR",
                             "PI_CODING_AGENT_DIR", "PI_CONFIG_DIR", "CLAUDE_CODE_OAUTH_TOKEN", "GROK_API_KEY",
                             "GROK_TOKEN"})
      ::unsetenv(name);
  }
  ~Home() {
    std::error_code ec;
    // The error_code overload keeps a failed removal at exit from throwing.
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& fuzz_home() {
  // Made once, on the first call, and destroyed at program exit.
  static const Home home;
  return home.path;
}

}  // namespace lumivore_fuzz
