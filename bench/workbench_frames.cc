// The sessions page's frames over an index, offscreen on the software
// renderer, each timed from the change that asks for it to the window's
// frameSwapped: the list scrolled end to end, grown by new sessions while
// scrolled, switched between scopes and
// filtered by a two-letter search (the frame that answers the keystrokes
// and the one that shows the hits); then the largest session opened as a
// click opens it, up to the first frame that shows its transcript, and
// its transcript scrolled end to end. Exits 1 when a list or transcript
// frame took 16 ms or more, or the opening 100 ms or more.
//
//   lumivore-bench-workbench-frames <index.db> [search]
//
// The index is read only; a copy of it is taken into a temporary folder.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/reader.h"
#include "jobs/pending.h"
#include "shell/startup.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/workbench_sample.h"
#include "theme/theme.h"
#include "workbench/hit_list_model.h"
#include "workbench/session_detail.h"
#include "workbench/session_list_model.h"
#include "workbench/workbench.h"

#include "event_wait.h"
#include "app_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)
Q_IMPORT_QML_PLUGIN(Lumivore_TestingPlugin)

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lumivore_bench::wait_for;
using namespace std::chrono_literals;

constexpr double kFrameLimitMs = 16.0;
constexpr double kOpenLimitMs = 100.0;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Frames of one window, each timed from the change that asked for it.
class FrameClock {
 public:
  explicit FrameClock(QQuickView& view) : view_(view) {
    QObject::connect(&view, &QQuickWindow::frameSwapped, &context_, [this] { swapped_ = Clock::now(); });
  }

  // Runs `change`, then waits for the frame after it: its time in ms.
  std::optional<double> frame_after(const std::function<void()>& change) {
    swapped_.reset();
    const auto start = Clock::now();
    change();
    view_.update();
    if (!wait_for([this] { return swapped_.has_value(); }, 5s)) return std::nullopt;
    return ms_between(start, *swapped_);
  }

  // Waits for `ready` and then for the frame that shows it, timed from the
  // moment `ready` first held.
  std::optional<double> frame_when(const std::function<bool()>& ready, Clock::duration limit) {
    if (!wait_for(ready, limit)) return std::nullopt;
    return frame_after([] {});
  }

  // Waits for a frame that follows a state already changed at `start`.
  std::optional<Clock::time_point> next_swap(Clock::duration limit) {
    swapped_.reset();
    view_.update();
    if (!wait_for([this] { return swapped_.has_value(); }, limit)) return std::nullopt;
    return swapped_;
  }

 private:
  QQuickView& view_;
  QObject context_;
  std::optional<Clock::time_point> swapped_;
};

struct Series {
  const char* what;
  std::vector<double> ms{};
  bool failed = false;

  void add(std::optional<double> frame) {
    if (frame) {
      ms.push_back(*frame);
    } else {
      failed = true;
    }
  }
  double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
  bool report(double limit) const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf("%-34s %5zu frames  median %6.2f ms  worst %6.2f ms%s\n", what, ms.size(), median, worst(),
                failed ? "  (a frame never came)" : "");
    return !failed && !ms.empty() && worst() < limit;
  }
};

// Scrolls `list` from top to bottom and back, `step` px a frame.
void scroll_end_to_end(FrameClock& clock, QQuickItem* list, double step, Series& out) {
  const auto extent = [list] {
    return std::max(0.0, list->property("contentHeight").toDouble() - list->height());
  };
  for (double y = 0; y <= extent() + step; y += step) {
    out.add(clock.frame_after([&] { list->setProperty("contentY", std::min(y, extent())); }));
    if (y >= extent()) break;
  }
  for (double y = extent(); y > 0; y -= step) {
    out.add(clock.frame_after([&] { list->setProperty("contentY", std::max(0.0, y - step)); }));
  }
}

std::optional<std::string> largest_session(const fs::path& index) {
  auto db = lumivore_core::index::Reader::open(index);
  if (!db) return std::nullopt;
  lumivore_core::index::SessionFilter filter;
  auto sessions = db->sessions(filter);
  if (!sessions || sessions->empty()) return std::nullopt;
  const auto largest = std::max_element(sessions->begin(), sessions->end(), [](const auto& a, const auto& b) {
    return a.user_msgs + a.assistant_msgs < b.user_msgs + b.assistant_msgs;
  });
  return largest->key;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumivore-bench-workbench-frames <index.db> [search]\n");
    return 2;
  }
  const QString search = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("er");
  lumivore_core::testing::TempDir root;
  const fs::path index = root.path() / "data" / "index.db";
  fs::create_directories(index.parent_path());
  std::error_code copied;
  fs::copy_file(argv[1], index, copied);
  if (copied) {
    std::fprintf(stderr, "bench-workbench-frames: %s: %s\n", argv[1], copied.message().c_str());
    return 1;
  }
  fs::create_directories(root.path() / "run");
  fs::permissions(root.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
  lumivore_bench::offscreen_env(root.path() / "run");
  setenv("HOME", root.path().c_str(), 1);
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  lumivore::theme::Theme::install(std::make_unique<lumivore::theme::NoDesktopSettings>());

  const auto largest = largest_session(index);
  if (!largest) {
    std::fprintf(stderr, "bench-workbench-frames: no session in the index\n");
    return 1;
  }
  lumivore::store::ScanStatus scan;
  scan.first_scan_done = true;
  auto sample = std::make_unique<lumivore::testing::WorkbenchSample>(index, scan);
  lumivore::workbench::Workbench& wb = *sample->workbench();
  wb.set_scope(lumivore::workbench::ListScope::all());
  auto loaded = lumivore::testing::load_view(QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/testing/WorkbenchSheet.qml")),
                                             {{QStringLiteral("model"), QVariant::fromValue(sample.get())}},
                                             QSize(1480, 900));
  if (!loaded) {
    std::fprintf(stderr, "bench-workbench-frames: %s\n", loaded.error().to_string().c_str());
    return 1;
  }
  QQuickView& view = **loaded;
  FrameClock clock(view);
  QQuickItem* list = lumivore::testing::find_item(view.rootObject(), QStringLiteral("sessions"));
  if (list == nullptr ||
      !wait_for([&] { return wb.sessions()->rowCount() > 0; }, 30s)) {
    std::fprintf(stderr, "bench-workbench-frames: the session list did not load\n");
    return 1;
  }
  (void)clock.next_swap(5s);
  std::printf("sessions listed: %d\n", wb.sessions()->rowCount());

  bool ok = true;
  Series scroll{"list scrolled end to end"};
  scroll_end_to_end(clock, list, 3 * 64, scroll);
  ok = scroll.report(kFrameLimitMs) && ok;

  // New sessions arriving while the list is scrolled halfway: the answer
  // of the same list with one more session on top, as a scan's reload
  // hands it over.
  Series grow{"list grown by one session"};
  list->setProperty("contentY", list->property("contentHeight").toDouble() / 2);
  (void)clock.next_swap(5s);
  for (int i = 0; i < 8; ++i) {
    std::vector<lumivore_core::model::SessionInfo> grown = wb.sessions()->sessions();
    lumivore_core::model::SessionInfo arrived = grown.front();
    arrived.key += "#bench-" + std::to_string(i);
    arrived.updated_at += 1;
    grown.insert(grown.begin(), std::move(arrived));
    auto usage = wb.sessions()->usage();
    grow.add(clock.frame_after([&] { wb.sessions()->update(std::move(grown), std::move(usage)); }));
  }
  ok = grow.report(kFrameLimitMs) && ok;

  // All, Starred, each agent, back to All: each switch's frame, then the
  // one that shows its list.
  Series scopes{"scope switches"};
  const std::vector<std::pair<int, int>> targets = {{1, 0}, {2, 0}, {2, 1}, {0, 0}, {2, 0}, {0, 0}};
  for (const auto& [kind, agent] : targets) {
    const int before = wb.sessions()->rowCount();
    scopes.add(clock.frame_after([&] { wb.navigateScope(kind, agent, QString()); }));
    lumivore::jobs::wait_until_idle(10s);
    if (wb.sessions()->rowCount() != before) scopes.add(clock.frame_after([] {}));
    else scopes.add(clock.frame_when([] { return true; }, 1s));
  }
  ok = scopes.report(kFrameLimitMs) && ok;

  Series typing{"two-letter search"};
  typing.add(clock.frame_after([&] { wb.setSearchInput(search.left(1)); }));
  typing.add(clock.frame_after([&] { wb.setSearchInput(search.left(2)); }));
  typing.add(clock.frame_when([&] { return wb.hits()->rowCount() > 0; }, 60s));
  typing.add(clock.frame_after([&] { wb.setSearchInput(QString()); }));
  typing.add(clock.frame_when([&] { return wb.sessions()->rowCount() > 0; }, 30s));
  ok = typing.report(kFrameLimitMs) && ok;

  // The click's call, then the first frame with transcript rows on screen.
  const auto start = Clock::now();
  wb.openSession(QString::fromStdString(*largest));
  QQuickItem* transcript = nullptr;
  std::optional<Clock::time_point> shown;
  wait_for(
      [&] {
        if (transcript == nullptr) transcript = lumivore::testing::find_item(view.rootObject(), QStringLiteral("transcript"));
        if (transcript == nullptr || transcript->property("count").toInt() == 0) return false;
        shown = clock.next_swap(5s);
        return true;
      },
      60s);
  if (!shown) {
    std::fprintf(stderr, "bench-workbench-frames: the largest session showed no transcript\n");
    ok = false;
  } else {
    const double open_ms = ms_between(start, *shown);
    std::printf("%-34s %.2f ms  (%s, %d rows)\n", "largest session: click to frame", open_ms, largest->c_str(),
                transcript->property("count").toInt());
    ok = open_ms < kOpenLimitMs && ok;
    Series rows{"transcript scrolled end to end"};
    scroll_end_to_end(clock, transcript, 600, rows);
    ok = rows.report(kFrameLimitMs) && ok;
  }

  view.close();
  loaded->reset();
  sample.reset();
  lumivore::jobs::wait_until_idle(10s);
  return ok ? 0 : 1;
}
