// Chart drawing on the software renderer: a chart of 250 points x 12
// linear series redrawn whole (back layers, areas and front layers, the
// area paths rebuilt), then pointer moves across its slots, which must
// repaint only the front layers and the tooltip; the 7-day step chart of
// 169 points x 12 series alongside; the dashboard's stacked bars (the
// volume strip's 288 five-minute slots x 12 agents, and the quota card's
// week of rounded, labelled bars). Prints one line per chart and case;
// exits 1 when a full redraw's median passes 15 ms or a move repainted
// more than the front.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "controls/area_chart_item.h"
#include "controls/area_chart_model.h"
#include "controls/chart_axis.h"
#include "controls/layers_item.h"
#include "dashboard/stacked_bar_chart.h"
#include "shell/startup.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "theme/theme.h"
#include "../app_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)
Q_IMPORT_QML_PLUGIN(Lumivore_TestingPlugin)

namespace {

namespace controls = lumivore::controls;
using Clock = std::chrono::steady_clock;

// Wall time in milliseconds on the steady clock, so a change of the system clock during the run
// cannot bend a sample.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Builds one chart's plan of `series` lines with `points` values each. Value i of series s is 40 +
// 30·sin(0.07i + s) + 2s, so with 12 series no value passes 40 + 30 + 22 = 92, and the axis is
// derived from the largest value actually drawn.
controls::ChartPlan make_plan(int points, int series, controls::CurveStyle style) {
  controls::ChartPlan plan;
  plan.area_id = "bench-chart";
  plan.tips_id = "bench-tips";
  plan.slots = points;
  // Hover slots match the data slots one to one, so each of the 60 pointer moves below lands on
  // its own slot.
  plan.hover_slots = points;
  double top = 0;
  for (int s = 0; s < series; ++s) {
    controls::AreaSeries line;
    line.stroke = controls::Tint::of_agent(s);
    line.style = style;
    // Only the first series gets a fill, so one area is drawn under twelve strokes.
    if (s == 0) line.fill = controls::Tint::of_agent(s, 0.12f);
    for (int i = 0; i < points; ++i) {
      line.values.push_back(40 + 30 * std::sin(i * 0.07 + s) + 2 * s);
      top = std::max(top, line.values.back());
    }
    plan.series.push_back(std::move(line));
  }
  const controls::NiceAxis axis = controls::nice_axis(top);
  plan.high = axis.top;
  plan.ticks = controls::compact_ticks(axis, plan.high);
  controls::TickLayers ticks = controls::tick_layers(plan.ticks);
  plan.back = std::move(ticks.back);
  // The front layers get the reference rule at 0.3 and its label first, then the tick labels moved
  // out of `ticks`; the back layers hold the ticks' back part only.
  plan.front.push_back(controls::Layer::hrule(0.3, controls::Tint::of(&lumivore::theme::Palette::data_ref), true));
  plan.front.push_back(controls::reference_label(0.3, "参考 70"));
  for (auto& label : ticks.front) plan.front.push_back(std::move(label));
  return plan;
}

// Pointers into the loaded view's item tree; they are owned by the view and used only while it
// lives.
struct Items {
  controls::LayersItem* back = nullptr;
  controls::LayersItem* front = nullptr;
  controls::AreaChartItem* area = nullptr;
};

// Sorts the root's direct children: a layers item whose layers equal the model's front ones is the
// front, any other layers item becomes the back, and an area chart item is the area. Items not
// found stay null, which `run` treats as a failed case.
Items find_items(QQuickItem* root, controls::AreaChartModel& model) {
  Items items;
  for (QQuickItem* child : root->childItems()) {
    if (auto* layers = qobject_cast<controls::LayersItem*>(child)) {
      (layers->layers() == model.front() ? items.front : items.back) = layers;
    }
    if (auto* area = qobject_cast<controls::AreaChartItem*>(child)) items.area = area;
  }
  return items;
}

// Takes the samples by value, so sorting leaves the caller's vector alone. For an even count, e.g.
// 40 samples, it returns index 20, the upper of the two middle values. Every caller passes at
// least 20 samples.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// True only when the median whole redraw is under 15 ms and the pointer moves repainted the front
// layers but neither the back layers nor the areas.
bool run(const char* name, int points, controls::CurveStyle style) {
  controls::AreaChartModel model;
  const controls::ChartPlan plan = make_plan(points, 12, style);
  // Every slot gets a tip with one row and one marker per series, so each move builds a full
  // twelve-row tooltip.
  const auto tips = [](int slot) -> std::optional<controls::ChartTip> {
    controls::ChartTip tip{QStringLiteral("#%1").arg(slot), {}, {}};
    for (int s = 0; s < 12; ++s) {
      tip.rows.push_back({controls::Tint::of_agent(s), QStringLiteral("series %1").arg(s), QString::number(slot)});
      tip.markers.push_back({0.5, controls::Tint::of_agent(s)});
    }
    return tip;
  };
  model.set_plan(plan, tips);
  const QUrl url(QStringLiteral("qrc:/qt/qml/Lumivore/controls/AreaChart.qml"));
  auto view = lumivore::testing::load_view(url, {{"chart", QVariant::fromValue(&model)}}, QSize(960, 300));
  if (!view) {
    std::fprintf(stderr, "bench-charts: %s\n", view.error().to_string().c_str());
    return false;
  }
  // The root is placed at (20, 50) and sized 920 x 190 inside the 960 x 300 window; the pointer
  // coordinates below are laid out against this rectangle.
  QQuickView& window = **view;
  QQuickItem* root = window.rootObject();
  root->setPosition(QPointF(20, 50));
  root->setSize(QSizeF(920, 190));
  const Items items = find_items(root, model);
  // Without all three items the paint counts cannot be compared, so the case fails. The untimed
  // grab after this draws the first frame, so the timed loops measure steady frames.
  if (!items.back || !items.front || !items.area) return false;
  (void)lumivore::testing::grab(window);

  // A frame with nothing to repaint: what the grab itself costs.
  std::vector<double> idle;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    (void)window.grabWindow();
    idle.push_back(ms_since(start));
  }

  // Whole redraws: new data each time, so the area paths are rebuilt too.
  std::vector<double> full;
  for (int i = 0; i < 40; ++i) {
    // set_plan runs before the clock starts, so each sample is the render cost of what the new
    // plan invalidated, not the plan's own handling.
    model.set_plan(plan, tips);
    const auto start = Clock::now();
    (void)window.grabWindow();
    full.push_back(ms_since(start));
  }

  // Pointer moves, one slot apart, across the plot.
  const int back_paints = items.back->paint_count();
  // Paint counts before the moves; the differences afterwards show which items the moves
  // repainted.
  const int area_paints = items.area->paint_count();
  const int front_paints = items.front->paint_count();
  std::vector<double> moves;
  const int steps = 60;
  for (int i = 0; i < steps; ++i) {
    // The centre of column i of 60 equal columns across the root: i = 0 gives x = 20 + 920·0.5/60
    // ≈ 27.7, i = 59 gives ≈ 932.3; y = 140 lies inside the root's band from 50 to 240.
    const QPointF point(20 + 920.0 * (i + 0.5) / steps, 140);
    const auto start = Clock::now();
    lumivore::testing::move_to(window, point);
    (void)window.grabWindow();
    moves.push_back(ms_since(start));
  }
  // A move that repainted nothing at all fails this too, since the front count must rise.
  const bool only_front = items.back->paint_count() == back_paints && items.area->paint_count() == area_paints &&
                          items.front->paint_count() > front_paints;
  const double full_p50 = median(full);
  std::printf("%-22s idle    p50 %6.2f ms\n", name, median(idle));
  std::printf("%-22s redraw  p50 %6.2f ms  max %6.2f ms\n", name, full_p50, *std::max_element(full.begin(), full.end()));
  std::printf("%-22s move    p50 %6.2f ms  max %6.2f ms  front paints %d, back %d, areas %d\n", name, median(moves),
              *std::max_element(moves.begin(), moves.end()), items.front->paint_count() - front_paints,
              items.back->paint_count() - back_paints, items.area->paint_count() - area_paints);
  // Moves are printed but have no time limit; only the redraw median and the repaint rule decide
  // the result.
  return full_p50 < 15.0 && only_front;
}

// A stacked bar chart of `slots` bars x `keys` segments redrawn whole with
// new values each time.
bool run_bars(const char* name, const std::filesystem::path& dir, int slots, int keys, bool quota_style) {
  // The bar chart is loaded from a one-line QML file written into `dir`; each call overwrites it,
  // so both bar cases share one path.
  const std::filesystem::path file = dir / "Bars.qml";
  std::ofstream(file) << "import QtQuick\nimport Lumivore\nStackedBarChart {}\n";
  auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString(file.string())), {},
                                           QSize(960, 160));
  if (!view) {
    std::fprintf(stderr, "bench-charts: %s\n", view.error().to_string().c_str());
    return false;
  }
  QQuickView& window = **view;
  auto* chart = qobject_cast<lumivore::dashboard::StackedBarChart*>(window.rootObject());
  if (!chart) return false;
  chart->setPosition(QPointF(20, 20));
  chart->setSize(QSizeF(920, 120));
  QStringList key_names;
  QList<int> agents;
  for (int k = 0; k < keys; ++k) {
    key_names << QStringLiteral("agent %1").arg(k);
    agents << k;
  }
  QStringList labels;
  for (int i = 0; i < slots; ++i) labels << QString::number(i);
  chart->setProperty("labels", labels);
  chart->setProperty("keys", key_names);
  chart->setProperty("agents", QVariant::fromValue(agents));
  // `quota_style` switches rounded tops, value labels and percent values together; the volume
  // strip case runs with all three off.
  chart->setProperty("roundedTops", quota_style);
  chart->setProperty("valueLabels", quota_style);
  chart->setProperty("percentValues", quota_style);
  // Values are |sin(0.05i + k + round)|·10, from 0 to 10; the round shifts the phase, so
  // consecutive set_values calls carry different data.
  const auto values = [&](int round) {
    std::vector<std::vector<double>> series(static_cast<std::size_t>(keys));
    for (int k = 0; k < keys; ++k) {
      for (int i = 0; i < slots; ++i) series[k].push_back(std::abs(std::sin(i * 0.05 + k + round)) * 10);
    }
    return series;
  };
  // Round 0 fills the chart before the untimed first grab; the 40 timed rounds use rounds 1 to 40.
  chart->set_values(values(0));
  (void)lumivore::testing::grab(window);
  std::vector<double> full;
  for (int i = 0; i < 40; ++i) {
    chart->set_values(values(i + 1));
    const auto start = Clock::now();
    (void)window.grabWindow();
    full.push_back(ms_since(start));
  }
  const double full_p50 = median(full);
  std::printf("%-22s redraw  p50 %6.2f ms  max %6.2f ms\n", name, full_p50,
              *std::max_element(full.begin(), full.end()));
  return full_p50 < 15.0;
}

}  // namespace

int main(int argc, char** argv) {
  lumivore_core::testing::TempDir runtime_dir;
  // Set before QApplication is built, since Qt reads the platform variables when the application
  // object is constructed.
  lumivore_bench::offscreen_env(runtime_dir.path());
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  bool ok = true;
  // Each pass sets the appearance and installs a new theme before running all four cases, so every
  // case is measured in light and again in dark.
  for (const bool dark : {false, true}) {
    setenv("LUMIVORE_APPEARANCE", dark ? "dark" : "light", 1);
    lumivore::theme::Theme::install(std::make_unique<lumivore::theme::NoDesktopSettings>());
    std::printf("%s\n", dark ? "dark" : "light");
    // The case is evaluated before `&& ok`, so an earlier failure never skips a later case; any
    // failure leaves `ok` false and main returns 1.
    ok = run("250 x 12 linear", 250, controls::CurveStyle::Linear) && ok;
    ok = run("169 x 12 step (7 days)", 169, controls::CurveStyle::Step) && ok;
    ok = run_bars("288 x 12 stacked bars", runtime_dir.path(), 288, 12, false) && ok;
    ok = run_bars("7 x 3 quota bars", runtime_dir.path(), 7, 3, true) && ok;
  }
  return ok ? 0 : 1;
}
