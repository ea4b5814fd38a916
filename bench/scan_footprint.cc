// The application during and after its first scan of a corpus: the UI
// thread's frames and stalls while the scan runs, the process's resident
// memory once it is done, and again after watching the corpus for a while
// as an agent appends to one of its logs at a steady pace. Offscreen on the
// software renderer, over a fresh data directory, the main window open.
// Exits 1 when a frame or a stall on the UI thread took over 50 ms while
// scanning, or the resident memory after the scan or after watching is over
// 400 MB.
//
//   lumivore-bench-footprint <corpus dir> [data dir] [--watch SECONDS]
//                            [--every SECONDS]
//
// A data directory given must not hold an index yet (the first scan is the
// point); without one, a temporary one is used. Watching lasts an hour
// unless --watch says otherwise (0 skips it); a prompt is appended every
// --every seconds (10 by default) and the appended lines are cut off again
// at the end.
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "index/path.h"
#include "index/reader.h"
#include "jobs/pending.h"
#include "shell/launch.h"
#include "shell/startup.h"
#include "testing/temp_env.h"

#include "app_env.h"
#include "event_wait.h"
#include "log_append.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kFrameLimitMs = 50.0;
constexpr double kResidentLimitMb = 400.0;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), as MB.
double status_mb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.size() > field.size() && line.starts_with(field) && line[field.size()] == ':') {
      return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
  }
  return -1;
}

double resident_mb() { return status_mb("VmRSS"); }

struct Options {
  fs::path corpus;
  std::optional<fs::path> data_dir;
  std::chrono::seconds watch = 1h;
  std::chrono::seconds every = 10s;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--watch" || arg == "--every") && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || value < 0 || (arg == "--every" && value == 0)) return std::nullopt;
      (arg == "--watch" ? options.watch : options.every) = std::chrono::seconds(value);
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) return std::nullopt;
  options.corpus = fs::absolute(positional[0]);
  if (positional.size() == 2) options.data_dir = fs::absolute(positional[1]);
  return options;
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
      if (!opened_) {
        since_.start();
        opened_at_.start();
      }
      opened_ = true;
    });
    tick_.setInterval(10ms);
    tick_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick_, &QTimer::timeout, &context_, [this] {
      if (!opened_) return;
      if (since_.isValid()) {
        const double late = std::max(0.0, static_cast<double>(since_.nsecsElapsed()) / 1e6 - 10.0);
        stalls_.push_back(late);
        if (late > kFrameLimitMs) long_stalls_.push_back({static_cast<double>(opened_at_.elapsed()) / 1e3, late});
      }
      since_.start();
    });
    tick_.start();
  }

  const std::vector<double>& frames() const { return frames_; }
  const std::vector<double>& stalls() const { return stalls_; }
  // When each stall over the limit came (seconds after the first frame) and
  // how long it was: where to look for its cause.
  struct LongStall {
    double at_s;
    double ms;
  };
  const std::vector<LongStall>& long_stalls() const { return long_stalls_; }

 private:
  QObject context_;
  QTimer tick_;
  QElapsedTimer frame_;
  QElapsedTimer since_;
  QElapsedTimer opened_at_;
  bool opened_ = false;
  std::vector<double> frames_;
  std::vector<double> stalls_;
  std::vector<LongStall> long_stalls_;
};

constexpr std::string_view kWatchLine = "footprint watch line ";

std::int64_t watch_lines_indexed() {
  auto db = lumivore_core::index::Reader::open(lumivore_core::index::default_path());
  if (!db) return -1;
  auto conn = db->conn();
  if (!conn) return -1;
  auto value = (*conn)->query_i64("SELECT count(*) FROM messages WHERE text LIKE '" + std::string(kWatchLine) + "%'");
  return value && *value ? **value : -1;
}

// Watches for `span` while a prompt is appended every `every`, printing the
// resident memory every ten minutes; false when it ends over the limit or
// the scans stopped taking the lines in.
bool watch(const fs::path& corpus, std::chrono::seconds span, std::chrono::seconds every) {
  const auto target = lumivore_bench::find_append_target(corpus);
  if (!target) {
    std::fprintf(stderr, "bench-footprint: no Claude Code session log with a user prompt in %s\n", corpus.c_str());
    return false;
  }
  const auto original_size = fs::file_size(target->log);
  const auto started = std::chrono::steady_clock::now();
  int appended = 0;
  auto next_append = started;
  auto next_report = started + 10min;
  while (std::chrono::steady_clock::now() - started < span) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= next_append) {
      lumivore_bench::append_prompt(*target, "9000", appended, std::string(kWatchLine) + std::to_string(appended));
      ++appended;
      next_append += every;
    }
    if (now >= next_report) {
      const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - started).count();
      std::printf("watching %lld min: resident %.1f MB, %d lines appended\n", static_cast<long long>(minutes),
                  resident_mb(), appended);
      std::fflush(stdout);
      next_report += 10min;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  // The last line's scan has run.
  lumivore_bench::wait_for([] { return false; }, 5s, 20);
  const std::int64_t taken_in = watch_lines_indexed();
  fs::resize_file(target->log, original_size);

  const double rss = resident_mb();
  const auto minutes = std::chrono::duration<double, std::ratio<60>>(span).count();
  std::printf("resident after %.0f min of watching: %.1f MB (peak %.1f MB), %d lines appended, %lld in the index\n",
              minutes, rss, status_mb("VmHWM"), appended, static_cast<long long>(taken_in));
  bool ok = rss <= kResidentLimitMb;
  if (taken_in != appended) {
    std::fprintf(stderr, "bench-footprint: the scans did not take every appended line in\n");
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: lumivore-bench-footprint <corpus dir> [data dir] [--watch SECONDS] [--every SECONDS]\n");
    return 2;
  }
  const fs::path& corpus = options->corpus;
  lumivore_core::testing::TempDir root;
  const fs::path data_dir = options->data_dir.value_or(root.path() / "data-dir");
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
    for (const auto& stall : probe.long_stalls()) std::printf("  stall of %.1f ms at %.2f s\n", stall.ms, stall.at_s);
    if (frames.max > kFrameLimitMs || stalls.max > kFrameLimitMs) status = 1;
  }
  // Settled: the queued refreshes after the scan have run.
  const auto settle = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const double rss = resident_mb();
  std::printf("resident after the first scan: %.1f MB (peak so far %.1f MB)\n", rss, status_mb("VmHWM"));
  std::fflush(stdout);
  if (rss > kResidentLimitMb) status = 1;

  if (options->watch > 0s) {
    if (!watch(corpus, options->watch, options->every)) status = 1;
  }

  running->stop_workers();
  running.reset();
  lumivore::jobs::wait_until_idle(10s);
  return status;
}
