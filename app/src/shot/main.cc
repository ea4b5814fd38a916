// lumivore-shot VIEW|all [--out DIR]: renders catalogue views offscreen,
// light then dark, over the demo data directory, into PNG files.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "format/clock.h"
#include "shell/startup.h"
#include "testing/demo_data.h"
#include "testing/shot.h"
#include "testing/temp_env.h"
#include "testing/view_catalogue.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)
Q_IMPORT_QML_PLUGIN(Lumivore_TestingPlugin)

namespace {

int usage() {
  std::fprintf(stderr, "usage: lumivore-shot VIEW|all [--out DIR]\nviews:");
  for (const auto& entry : lumivore::testing::view_catalogue()) {
    std::fprintf(stderr, " %.*s", static_cast<int>(entry.name.size()), entry.name.data());
  }
  std::fprintf(stderr, "\n");
  return 2;
}

// A count from the environment, `fallback` when unset; none when it is not
// a number.
std::optional<std::size_t> env_number(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  std::size_t value = 0;
  const char* last = text + std::strlen(text);
  const auto [end, error] = std::from_chars(text, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string wanted;
  fs::path out = fs::current_path();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (wanted.empty() && !arg.starts_with("-")) {
      wanted = arg;
    } else {
      return usage();
    }
  }
  if (wanted.empty()) return usage();

  // `all` as one of several test entries (the test runner's sharding
  // variables, as the test programs take them): every N-th view.
  const auto shards = env_number("GTEST_TOTAL_SHARDS", 1);
  const auto shard = env_number("GTEST_SHARD_INDEX", 0);
  if (!shards || !shard || *shards == 0 || *shard >= *shards) {
    std::fprintf(stderr, "lumivore-shot: GTEST_SHARD_INDEX and GTEST_TOTAL_SHARDS name no shard\n");
    return usage();
  }
  std::vector<const lumivore::testing::ViewEntry*> views;
  const auto catalogue = lumivore::testing::view_catalogue();
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const auto& entry = catalogue[i];
    if ((wanted == "all" && i % *shards == *shard) || entry.name == wanted) views.push_back(&entry);
  }
  if (views.empty() && wanted != "all") {
    std::fprintf(stderr, "lumivore-shot: no view named \"%s\"\n", wanted.c_str());
    return usage();
  }

  // The same pictures on every machine: offscreen, software-rendered, UTC.
  lumivore_core::testing::TempDir runtime_dir;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  setenv("XDG_RUNTIME_DIR", runtime_dir.path().c_str(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-05-11 11:49 UTC, just after the newest fixture message.
  lumivore::ui::pin_clock(1'778'500'140'000);

  auto demo = lumivore::testing::build_demo_data(fs::path(LUMIVORE_BINARY_DIR) / "demo",
                                                 fs::path(LUMIVORE_SOURCE_DIR) / "app/testdata/fixtures");
  if (!demo) {
    std::fprintf(stderr, "lumivore-shot: %s\n", demo.error().to_string().c_str());
    return 1;
  }

  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  for (const auto* entry : views) {
    for (const bool dark : {false, true}) {
      auto path = lumivore::testing::render_view(*entry, dark, demo->data_dir, out);
      if (!path) {
        std::fprintf(stderr, "lumivore-shot: %s\n", path.error().to_string().c_str());
        return 1;
      }
      std::printf("%s\n", path->c_str());
    }
  }
  return 0;
}
