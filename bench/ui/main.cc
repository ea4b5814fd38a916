// UI timings over the view catalogue and the demo data directory, on the
// software renderer: from making a view's model to its first frame with its
// jobs done, frame times under scripted hover and scroll, and the UI
// thread's longest stall while the view loads. Each view runs light, then
// dark. Prints one line per view and mode; exits 1 when a frame took more
// than 16 ms.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jobs/pending.h"
#include "shell/startup.h"
#include "testing/demo_data.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/view_catalogue.h"
#include "theme/theme.h"
#include "../app_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)
Q_IMPORT_QML_PLUGIN(Lumivore_TestingPlugin)

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Records the longest gap between turns of the UI thread's event loop.
class StallMeter {
 public:
  StallMeter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
      last_ = now;
    });
    timer_.start(0);
  }
  void restart() { last_ = Clock::now(); longest_ = 0; }
  double longest_ms() const { return longest_; }

 private:
  QTimer timer_;
  Clock::time_point last_ = Clock::now();
  double longest_ = 0;
};

struct Timings {
  double first_frame_ms = 0;
  double stall_ms = 0;
  double frame_median_ms = 0;
  double frame_max_ms = 0;
};

bool measure(const lumivore::testing::ViewEntry& entry, bool dark, const std::filesystem::path& data_dir,
             Timings& out) {
  // A theme reads the appearance when it is made.
  setenv("LUMIVORE_APPEARANCE", dark ? "dark" : "light", 1);
  lumivore::theme::Theme::install(std::make_unique<lumivore::theme::NoDesktopSettings>());
  StallMeter stalls;
  // The load itself runs inside one turn; the meter sees it as the gap
  // around that turn, which is what a user would feel.
  QCoreApplication::processEvents();
  stalls.restart();
  const auto start = Clock::now();
  std::unique_ptr<QObject> model;
  QVariantMap properties;
  if (entry.make_model) {
    model = entry.make_model(data_dir);
    properties.insert(QStringLiteral("model"), QVariant::fromValue(model.get()));
  }
  auto view = lumivore::testing::load_view(entry.url(), properties, entry.size);
  if (!view) {
    std::fprintf(stderr, "bench-ui: %s\n", view.error().to_string().c_str());
    return false;
  }
  lumivore::jobs::wait_until_idle(std::chrono::seconds(10), entry.held_jobs);
  (void)lumivore::testing::grab(**view);
  out.first_frame_ms = ms_since(start);
  QCoreApplication::processEvents();
  out.stall_ms = stalls.longest_ms();

  // Hover along a diagonal and scroll down then up, one frame after each.
  std::vector<double> frames;
  QQuickView& window = **view;
  const QSize size = entry.size;
  for (int step = 0; step < 60; ++step) {
    const QPointF point(size.width() * (step + 0.5) / 60.0, size.height() * (step + 0.5) / 60.0);
    const auto frame_start = Clock::now();
    lumivore::testing::move_to(window, point);
    if (step % 3 == 0) {
      QWheelEvent wheel(point, window.mapToGlobal(point), QPoint(), QPoint(0, step < 30 ? -120 : 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&window, &wheel);
    }
    (void)window.grabWindow();
    frames.push_back(ms_since(frame_start));
  }
  std::sort(frames.begin(), frames.end());
  out.frame_median_ms = frames[frames.size() / 2];
  out.frame_max_ms = frames.back();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  lumivore_core::testing::TempDir runtime_dir;
  lumivore_bench::offscreen_env(runtime_dir.path());
  auto demo = lumivore::testing::build_demo_data(fs::path(LUMIVORE_BINARY_DIR) / "demo",
                                                 fs::path(LUMIVORE_SOURCE_DIR) / "app/testdata/fixtures");
  if (!demo) {
    std::fprintf(stderr, "bench-ui: %s\n", demo.error().to_string().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();

  bool slow = false;
  std::printf("%-16s %-5s %12s %10s %12s %10s\n", "view", "mode", "first frame", "stall", "frame p50", "frame max");
  for (const auto& entry : lumivore::testing::view_catalogue()) {
    if (entry.picture) continue;  // drawn by widgets, not a QML view
    for (const bool dark : {false, true}) {
      Timings t;
      if (!measure(entry, dark, demo->data_dir, t)) return 1;
      std::printf("%-16.*s %-5s %9.1f ms %7.1f ms %9.2f ms %7.2f ms\n", static_cast<int>(entry.name.size()),
                  entry.name.data(), dark ? "dark" : "light", t.first_frame_ms, t.stall_ms, t.frame_median_ms,
                  t.frame_max_ms);
      slow = slow || t.frame_max_ms > 16.0;
    }
  }
  return slow ? 1 : 0;
}
