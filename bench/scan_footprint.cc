// The application during and after its first scan of a corpus: the UI
// thread's frames and stalls while the scan runs, and the process's
// resident memory once it is done. Offscreen on the software renderer,
// over a fresh data directory, the main window open. Exits 1 when a frame
// or a stall on the UI thread took over 50 ms, or the resident memory after
// the scan is over 400 MB.
//
//   lumivore-bench-footprint <corpus dir> [data dir]
//
// A data directory given must not hold an index yet (the first scan is the
// point); without one, a temporary one is used.
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "jobs/pending.h"
#include "shell/launch.h"
#include "shell/startup.h"
#include "testing/temp_env.h"

#include "app_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kFrameLimitMs = 50.0;
constexpr double kResidentLimitMb = 400.0;

double resident_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

struct Spread {
  std::size_t count = 0;
  double median = 0;
  double p99 = 0;
  double max = 0;
};

Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values.size(), values[values.size() / 2], values[values.size() * 99 / 100], values.back()};
}

// Times each frame's render and sync on the UI thread's side, and the
// lateness of a short timer: a blocked event loop shows as a late tick.
// The window's first frame builds its scene and is the window's opening,
// which another benchmark measures: counting starts after it.
class FrameProbe {
 public:
  explicit FrameProbe(QQuickWindow& window) {
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &context_, [this] { frame_.start(); },
                     Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &context_, [this] {
      if (opened_ && frame_.isValid()) frames_.push_back(static_cast<double>(frame_.nsecsElapsed()) / 1e6);
      if (!opened_) since_.start();
      opened_ = true;
    });
    tick_.setInterval(10ms);
    tick_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick_, &QTimer::timeout, &context_, [this] {
      if (!opened_) return;
      if (since_.isValid()) stalls_.push_back(std::max(0.0, static_cast<double>(since_.nsecsElapsed()) / 1e6 - 10.0));
      since_.start();
    });
    tick_.start();
  }

  const std::vector<double>& frames() const { return frames_; }
  const std::vector<double>& stalls() const { return stalls_; }

 private:
  QObject context_;
  QTimer tick_;
  QElapsedTimer frame_;
  QElapsedTimer since_;
  bool opened_ = false;
  std::vector<double> frames_;
  std::vector<double> stalls_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumivore-bench-footprint <corpus dir> [data dir]\n");
    return 2;
  }
  const fs::path corpus = fs::absolute(argv[1]);
  lumivore_core::testing::TempDir root;
  const fs::path data_dir = argc > 2 ? fs::absolute(argv[2]) : root.path() / "data-dir";
  if (fs::exists(data_dir / "index.db")) {
    std::fprintf(stderr, "bench-footprint: %s already holds an index\n", data_dir.c_str());
    return 2;
  }
  if (auto isolated = lumivore_bench::isolate_app(root.path(), corpus, data_dir); !isolated) {
    std::fprintf(stderr, "bench-footprint: %s\n", isolated.error().to_string().c_str());
    return 1;
  }

  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  auto launched = lumivore::shell::launch({.tray_only = false, .install_theme = false});
  if (auto* stop = std::get_if<lumivore::shell::Stop>(&launched)) {
    std::fprintf(stderr, "bench-footprint: %s\n", stop->text.c_str());
    return 1;
  }
  if (!std::holds_alternative<std::unique_ptr<lumivore::shell::Running>>(launched)) {
    std::fprintf(stderr, "bench-footprint: another instance is running\n");
    return 1;
  }
  auto running = std::move(std::get<std::unique_ptr<lumivore::shell::Running>>(launched));
  QQuickWindow* window = running->app_state().main_window();
  if (window == nullptr) {
    std::fprintf(stderr, "bench-footprint: no main window\n");
    return 1;
  }

  int status = 0;
  {
    FrameProbe probe(*window);
    // Frames come while something moves; the scan's progress does.
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, window, &QQuickWindow::update);
    redraw.start(16ms);
    const auto started = std::chrono::steady_clock::now();
    while (!running->store().scan_status().first_scan_done) {
      if (std::chrono::steady_clock::now() - started > 30min) {
        std::fprintf(stderr, "bench-footprint: the first scan did not end in 30 minutes\n");
        return 1;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double scan_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const Spread frames = spread_of(probe.frames());
    const Spread stalls = spread_of(probe.stalls());
    std::printf("first scan: %.1f s\n", scan_s);
    std::printf("frames while scanning: %zu, median %.1f ms, p99 %.1f ms, max %.1f ms\n", frames.count, frames.median,
                frames.p99, frames.max);
    std::printf("UI thread stalls: %zu ticks, median %.1f ms, p99 %.1f ms, max %.1f ms\n", stalls.count, stalls.median,
                stalls.p99, stalls.max);
    if (frames.max > kFrameLimitMs || stalls.max > kFrameLimitMs) status = 1;
  }
  // Settled: the queued refreshes after the scan have run.
  const auto settle = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const double rss = resident_mb();
  std::printf("resident after the first scan: %.1f MB\n", rss);
  if (rss > kResidentLimitMb) status = 1;

  running->stop_workers();
  running.reset();
  lumivore::jobs::wait_until_idle(10s);
  return status;
}
