#include "testing/demo_data.h"

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#include "base/paths.h"
#include "index/path.h"
#include "quota/claude.h"
#include "scan/scanner.h"

namespace lumivore::testing {
namespace fs = std::filesystem;
namespace {

constexpr char kMarker[] = "demo-ready";

// The newest fixture message is on 2026-05-11; the readings lead up to it.
constexpr std::int64_t kLastReadingMs = 1778499000000;  // 2026-05-11 11:30 UTC
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

void set(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }

lumivore_core::Result<void> copy_fixtures(const fs::path& fixtures, const fs::path& agents) {
  std::error_code ec;
  for (const char* agent : {"claude", "codex", "pi"}) {
    fs::copy(fixtures / agent, agents / agent, fs::copy_options::recursive, ec);
    if (ec) return lumivore_core::fail("copy " + (fixtures / agent).string() + ": " + ec.message());
  }
  return {};
}

lumivore_core::Result<void> record_quota_sample() {
  namespace claude = lumivore_core::quota::claude;
  // Five days of one reading a day, the week filling up, the five-hour
  // window rising and falling.
  for (int day = 4; day >= 0; --day) {
    const std::int64_t ts = kLastReadingMs - day * kDayMs;
    claude::Reading reading;
    reading.week = {lumivore_core::model::Agent::Claude, ts, "max", 12.0 + 14.0 * (4 - day), claude::kWeekMinutes,
                    (kLastReadingMs + 2 * kDayMs) / 1000};
    reading.five_hour = lumivore_core::model::Quota{
        lumivore_core::model::Agent::Claude, ts, "max", day % 2 == 0 ? 38.0 : 71.0, claude::kFiveHourMinutes,
        (ts + 3 * 3600 * 1000) / 1000};
    if (auto written = claude::record(reading); !written) return lumivore_core::fail(std::move(written).error().context("quota sample"));
  }
  return {};
}

}  // namespace

void use_demo_environment(const fs::path& root) {
  set("HOME", root / "home");
  set("XDG_CONFIG_HOME", root / "xdg/config");
  set("XDG_DATA_HOME", root / "xdg/data");
  set("XDG_CACHE_HOME", root / "xdg/cache");
  set("XDG_STATE_HOME", root / "xdg/state");
  set("LUMIVORE_DATA_DIR", root / "data");
  set("CLAUDE_CONFIG_DIR", root / "agents/claude");
  set("CODEX_HOME", root / "agents/codex");
  set("PI_CODING_AGENT_DIR", root / "agents/pi/agent");
  for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_DATA_DIR", "LUMIVORE_HOME", "CLAUDE_HOME",
                           "PI_CODING_AGENT_SESSION_DIR", "LUMIVORE_PI", "QW_PI"}) {
    unsetenv(name);
  }
}

lumivore_core::Result<DemoData> build_demo_data(const fs::path& root, const fs::path& fixtures) {
  DemoData demo{root, root / "data"};
  use_demo_environment(root);
  if (fs::exists(root / kMarker)) return demo;

  std::error_code ec;
  fs::remove_all(root, ec);
  for (const char* dir : {"home", "xdg/config", "xdg/data", "xdg/cache", "xdg/state", "data", "agents"}) {
    fs::create_directories(root / dir, ec);
    if (ec) return lumivore_core::fail("create " + (root / dir).string() + ": " + ec.message());
  }
  if (auto copied = copy_fixtures(fixtures, root / "agents"); !copied) return lumivore_core::fail(std::move(copied).error());

  auto scanner = lumivore_core::scan::Scanner::open(lumivore_core::index::default_path());
  if (!scanner) return lumivore_core::fail(std::move(scanner).error().context("open the demo index"));
  if (auto scanned = scanner->scan({}); !scanned) return lumivore_core::fail(std::move(scanned).error().context("scan the demo logs"));

  if (auto quota = record_quota_sample(); !quota) return lumivore_core::fail(std::move(quota).error());

  std::ofstream marker(root / kMarker);
  if (!marker) return lumivore_core::fail("write " + (root / kMarker).string());
  return demo;
}

}  // namespace lumivore::testing
