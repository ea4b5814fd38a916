// The environment of the benchmarks that launch the application over a
// corpus: only the corpus is visible, every other root points into an
// empty home below `root`, offscreen on the software renderer, in UTC, and
// the data directory's settings read no quota source, so no reader looks
// for a login or the network. They are a first run's unless `onboarded`.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <filesystem>

#include "base/error.h"
#include "model/settings.h"

namespace lumivore_bench {

// Offscreen on the software renderer, in UTC, with the given runtime folder:
// what every window benchmark draws under.
inline void offscreen_env(const std::filesystem::path& runtime_dir) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
}

inline lumivore_core::Result<void> isolate_app(const std::filesystem::path& root, const std::filesystem::path& corpus,
                                               const std::filesystem::path& data_dir, bool onboarded = false) {
  namespace fs = std::filesystem;
  for (const char* dir : {"home", "config", "data", "cache", "state", "run", "codex-empty"}) {
    fs::create_directories(root / dir);
  }
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_DATA_DIR", "QW_HOME", "LUMIVORE_HOME", "CLAUDE_HOME",
                           "PI_CODING_AGENT_SESSION_DIR", "PI_CONFIG_DIR", "KIMI_CODE_HOME", "DSH_HOME",
                           "CODEBUDDY_CONFIG_DIR", "LUMIVORE_PI", "QW_PI", "LUMIVORE_PERF", "LUMIVORE_SWIM",
                           "LUMIVORE_DEBUG_WATCH", "LUMIVORE_WINDOW"}) {
    unsetenv(name);
  }
  const auto set = [](const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); };
  set("HOME", root / "home");
  set("XDG_CONFIG_HOME", root / "config");
  set("XDG_DATA_HOME", root / "data");
  set("XDG_CACHE_HOME", root / "cache");
  set("XDG_STATE_HOME", root / "state");
  set("LUMIVORE_DATA_DIR", data_dir);
  set("CLAUDE_CONFIG_DIR", corpus);
  set("CODEX_HOME", fs::exists(corpus / "codex") ? corpus / "codex" : root / "codex-empty");
  set("PI_CODING_AGENT_DIR", root / "home/pi");
  offscreen_env(root / "run");

  auto settings = lumivore_core::settings::Settings::first_run();
  for (auto& source : settings.quota) source.read = false;
  settings.onboarded = onboarded;
  return settings.save_to(data_dir);
}

}  // namespace lumivore_bench
