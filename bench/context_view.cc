// The context tab. With an index: its largest session's context opened as
// the tab opens it (the job on its connection, then the view model over
// the answer). Then a made-up session of 100,000 calls: the view model
// built (the curve cut to 300 points), and selection changes as a curve
// click or a chip makes them, each followed by the view's repaint on the
// software renderer. Exits 1 when an opening takes 100 ms or more, or a
// selection with its repaint 15 ms or more (medians).
//
//   lumivore-bench-context [index.db]
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/context_view_model.h"
#include "index/reader.h"
#include "shell/startup.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "theme/theme.h"
#include "workbench/session_jobs.h"
#include "app_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)
Q_IMPORT_QML_PLUGIN(Lumivore_TestingPlugin)

namespace {

namespace context = lumivore_core::context;
using Clock = std::chrono::steady_clock;

// Limit on the medians of opening the largest indexed session and of building the view model for
// the made-up one.
constexpr double kOpenLimitMs = 100.0;
// Limit on the median of a selection change together with its repaint.
constexpr double kSelectLimitMs = 15.0;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Index size/2: for the 40 selection samples that is index 20, the upper middle value.
  return values[values.size() / 2];
}

std::unique_ptr<lumivore::workbench::SessionDetail> detail_of(lumivore::workbench::LoadedSession loaded,
                                                                context::ContextData data) {
  // The message count is read before `loaded` is moved into the detail, which then gets the
  // context data with that count.
  const std::size_t messages = loaded.messages.size();
  auto detail = std::make_unique<lumivore::workbench::SessionDetail>(std::move(loaded), false, false, -1);
  detail->set_tab(1);
  detail->set_context(std::move(data), messages);
  return detail;
}

// The session with the most messages, its context job and view model.
bool open_largest(const std::string& index) {
  auto db = lumivore_core::index::Reader::open(index);
  if (!db) {
    std::fprintf(stderr, "bench-context: %s\n", db.error().to_string().c_str());
    return false;
  }
  lumivore_core::index::SessionFilter filter;
  // Hidden sessions are included so the largest session of the whole index is found.
  filter.include_hidden = true;
  auto sessions = db->sessions(filter);
  if (!sessions || sessions->empty()) {
    std::fprintf(stderr, "bench-context: no session in %s\n", index.c_str());
    return false;
  }
  // Largest by user plus assistant messages; on a tie max_element keeps the first one.
  const auto largest = std::max_element(sessions->begin(), sessions->end(), [](const auto& a, const auto& b) {
    return a.user_msgs + a.assistant_msgs < b.user_msgs + b.assistant_msgs;
  });
  // The session detail loads once, outside the timing; each round copies it, as detail_of takes it
  // by value.
  auto loaded = lumivore::workbench::load_session_detail(*db, largest->key);
  if (!loaded) return false;
  std::vector<double> times;
  std::size_t calls = 0;
  // Each of the ten rounds times the context job, building the detail and building the view model
  // over it.
  for (int round = 0; round < 10; ++round) {
    const auto start = Clock::now();
    auto data = lumivore::workbench::context_job(*db, *largest);
    if (!data) {
      std::fprintf(stderr, "bench-context: %s\n", data.error().to_string().c_str());
      return false;
    }
    // Only the last round's call count reaches the printed line.
    calls = data->calls.size();
    auto detail = detail_of(*loaded, std::move(*data));
    lumivore::context_view::ContextViewModel model;
    model.set_detail(detail.get());
    times.push_back(ms_since(start));
  }
  const double p50 = median(times);
  std::printf("largest session open     p50 %7.2f ms  max %7.2f ms  (%zu calls, %s)\n", p50,
              *std::max_element(times.begin(), times.end()), calls, largest->key.c_str());
  return p50 < kOpenLimitMs;
}

// 100,000 calls over a week, a compaction every 10,000, two items a call.
context::ContextData made_up(std::size_t calls) {
  context::ContextData data;
  // The 200,000-token window stays above every made-up call's cache reads, which peak at 169,985.
  data.window = 200'000;
  data.measured = true;
  const std::int64_t start = 1'778'000'000'000;
  std::int64_t since_compaction = 0;
  for (std::size_t i = 0; i < calls; ++i) {
    lumivore_core::index::UsageCall call;
    // Calls are 6,000 ms apart, so 100,000 calls span 600,000,000 ms, about 6.9 days.
    call.ts = start + static_cast<std::int64_t>(i) * 6'000;
    call.model = "claude-sonnet-4-5";
    // Input tokens cycle through 2,000 to 2,096.
    call.input = 2'000 + static_cast<std::int64_t>(i % 97);
    // Cache reads grow by 15 per call since the last compaction: from 20,000 up to 20,000 +
    // 9,999·15 = 169,985, then back to 20,000.
    call.cache_reads = 20'000 + since_compaction * 15;
    data.calls.push_back(call);
    for (int k = 0; k < 2; ++k) {
      context::Item item;
      // Each call's two items are stamped 1,000 and 999 ms before it, with sequence numbers 2i and
      // 2i + 1, so they are unique and ascending.
      item.ts = call.ts - 1'000 + k;
      item.label = k == 0 ? "Bash: ninja -C build" : "tool output";
      item.seq = static_cast<std::int64_t>(2 * i) + k;
      // Item tokens run from 10 to 909.
      item.tokens = 10 + static_cast<std::int64_t>((i * 7 + k) % 900);
      item.kind = k == 0 ? lumivore_core::model::MsgKind::ToolCall : lumivore_core::model::MsgKind::ToolResult;
      item.part = k == 0 ? context::Part::ToolCall : context::Part::ToolResult;
      data.items.push_back(std::move(item));
    }
    // The counter reaches 10,000 after calls 9,999, 19,999, … 99,999: ten compactions, each 500 ms
    // after its call.
    if (++since_compaction == 10'000) {
      data.compactions.push_back(call.ts + 500);
      since_compaction = 0;
    }
  }
  return data;
}

bool select_on_long_session(const std::filesystem::path& dir) {
  constexpr std::size_t kCalls = 100'000;
  lumivore::workbench::LoadedSession loaded;
  loaded.session.key = "claude:bench";
  std::vector<double> builds;
  std::unique_ptr<lumivore::workbench::SessionDetail> detail;
  // made_up and detail_of run before the clock starts, so each of the five samples is the view
  // model's build alone.
  for (int round = 0; round < 5; ++round) {
    detail = detail_of(loaded, made_up(kCalls));
    const auto start = Clock::now();
    lumivore::context_view::ContextViewModel model;
    model.set_detail(detail.get());
    builds.push_back(ms_since(start));
    // The model must cut the 100,000-call curve to exactly 300 points; any other count fails the
    // bench.
    if (model.chart()->plan().series.front().values.size() != 300) {
      std::fprintf(stderr, "bench-context: the curve has %zu points\n", model.chart()->plan().series.front().values.size());
      return false;
    }
  }

  // `detail` from the last build round stays alive here, because the view reads it through its
  // `detail` property.
  const std::filesystem::path file = dir / "Tab.qml";
  std::ofstream(file) << "import Lumivore\nContextView {}\n";
  auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString(file.string())),
                                           {{"detail", QVariant::fromValue(detail.get())}}, QSize(920, 1320));
  if (!view) {
    std::fprintf(stderr, "bench-context: %s\n", view.error().to_string().c_str());
    return false;
  }
  (void)lumivore::testing::grab(**view);
  // A frame with nothing changed: what the grab of the whole tab costs.
  std::vector<double> idle;
  for (int round = 0; round < 20; ++round) {
    const auto start = Clock::now();
    (void)(*view)->grabWindow();
    idle.push_back(ms_since(start));
  }
  std::vector<double> models;
  std::vector<double> selects;
  for (int round = 0; round < 40; ++round) {
    // A click's call, then a chip's (a call before a compaction).
    const int call = round % 2 == 0 ? static_cast<int>((round * 2'477) % kCalls) : 9'999 + 10'000 * (round % 9);
    // Both samples share this start: `models` stops after set_selected_call, `selects` after the
    // grab as well, so the printed model part is included in the select time.
    const auto start = Clock::now();
    detail->set_selected_call(call);
    models.push_back(ms_since(start));
    (void)(*view)->grabWindow();
    selects.push_back(ms_since(start));
  }
  const double build_p50 = median(builds);
  const double select_p50 = median(selects);
  std::printf("100,000 calls: model     p50 %7.2f ms  max %7.2f ms\n", build_p50,
              *std::max_element(builds.begin(), builds.end()));
  std::printf("100,000 calls: idle      p50 %7.2f ms  (the tab's grab alone)\n", median(idle));
  std::printf("100,000 calls: select    p50 %7.2f ms  max %7.2f ms  (the model's part p50 %.2f ms)\n", select_p50,
              *std::max_element(selects.begin(), selects.end()), median(models));
  // The idle grab is printed only; the build median must stay under 100 ms and the select median
  // under 15 ms.
  return build_p50 < kOpenLimitMs && select_p50 < kSelectLimitMs;
}

}  // namespace

int main(int argc, char** argv) {
  lumivore_core::testing::TempDir runtime_dir;
  lumivore_bench::offscreen_env(runtime_dir.path());
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  lumivore::theme::Theme::install(std::make_unique<lumivore::theme::NoDesktopSettings>());
  bool ok = true;
  // The index case runs only when a path is given; the made-up session always runs.
  if (argc > 1) ok = open_largest(argv[1]) && ok;
  ok = select_on_long_session(runtime_dir.path()) && ok;
  return ok ? 0 : 1;
}
