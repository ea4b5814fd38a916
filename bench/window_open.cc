// Opening the main window to its first frame: from the call to launch
// (index, threads, Store, window) to the window's first finished frame,
// then, the window closed, from each reopen (as the status item's menu
// does it) to its first frame. Offscreen, on the software renderer, over a
// corpus and a data directory that already holds its index. Exits 1 when
// any opening took 100 ms or more.
//
//   lumivore-bench-window <corpus dir> <data dir> [rounds] [--guide]
//
// The data directory is used as it is (its settings are rewritten with no
// quota source read). The window opens on the dashboard, as for anyone past
// the guide; with --guide the settings are a first run's and the window opens
// on the guide.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "jobs/pending.h"
#include "model/settings.h"
#include "shell/launch.h"
#include "shell/startup.h"
#include "testing/temp_env.h"

#include "app_env.h"
#include "event_wait.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lumivore_bench::wait_for;
using namespace std::chrono_literals;

constexpr double kLimitMs = 100.0;

// Milliseconds from `start` to the first frame of the open main window.
std::optional<double> first_frame(lumivore::shell::Running& app, Clock::time_point start) {
  QQuickWindow* window = app.app_state().main_window();
  if (window == nullptr) return std::nullopt;
  std::optional<Clock::time_point> framed;
  QObject context;
  QObject::connect(window, &QQuickWindow::frameSwapped, &context, [&] {
    if (!framed) framed = Clock::now();
  });
  if (!wait_for([&] { return framed.has_value(); }, 30s)) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*framed - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumivore-bench-window <corpus dir> <data dir> [rounds] [--guide]\n");
    return 2;
  }
  const fs::path corpus = fs::absolute(argv[1]);
  const fs::path data_dir = fs::absolute(argv[2]);
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  const bool guide = argc > 4 && std::string_view(argv[4]) == "--guide";

  lumivore_core::testing::TempDir root;
  if (auto isolated = lumivore_bench::isolate_app(root.path(), corpus, data_dir, !guide); !isolated) {
    std::fprintf(stderr, "bench-window: %s\n", isolated.error().to_string().c_str());
    return 1;
  }

  QApplication app(argc, argv);
  lumivore::shell::prepare_application();

  const auto launch_start = Clock::now();
  auto launched = lumivore::shell::launch({.tray_only = false, .install_theme = false});
  if (auto* stop = std::get_if<lumivore::shell::Stop>(&launched)) {
    std::fprintf(stderr, "bench-window: %s\n", stop->text.c_str());
    return 1;
  }
  if (!std::holds_alternative<std::unique_ptr<lumivore::shell::Running>>(launched)) {
    std::fprintf(stderr, "bench-window: another instance is running\n");
    return 1;
  }
  auto running = std::move(std::get<std::unique_ptr<lumivore::shell::Running>>(launched));
  const double returned_ms = std::chrono::duration<double, std::milli>(Clock::now() - launch_start).count();

  int status = 0;
  const auto launch_ms = first_frame(*running, launch_start);
  std::vector<double> reopens;
  if (!launch_ms) {
    std::fprintf(stderr, "bench-window: no first frame after launch\n");
    status = 1;
  } else {
    std::printf("launch -> first frame: %.1f ms (launch returned after %.1f ms)\n", *launch_ms, returned_ms);
    if (*launch_ms >= kLimitMs) status = 1;
    for (int round = 0; round < rounds; ++round) {
      running->close_main_window();
      wait_for([] { return false; }, 200ms);  // the closed window goes
      const auto start = Clock::now();
      running->open_main_window();
      const auto ms = first_frame(*running, start);
      if (!ms) {
        std::fprintf(stderr, "bench-window: round %d: no first frame\n", round);
        status = 1;
        break;
      }
      reopens.push_back(*ms);
    }
  }
  if (!reopens.empty()) {
    std::vector<double> sorted = reopens;
    std::sort(sorted.begin(), sorted.end());
    std::printf("reopen -> first frame: %zu rounds, min %.1f ms, median %.1f ms, max %.1f ms\n", sorted.size(),
                sorted.front(), sorted[sorted.size() / 2], sorted.back());
    if (sorted.back() >= kLimitMs) status = 1;
  }

  running->stop_workers();
  running.reset();
  lumivore::jobs::wait_until_idle(10s);
  return status;
}
