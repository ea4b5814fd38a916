/*
 * Builds the data for the gallery's charts from the demo index. make opens the reader once. If it
 * opens, load_context fills the context chart from the first Claude session the reader returns and
 * passes back that session's creation time. load_usage then uses that time as the comparison day
 * for today's usage chart and for the sparkline. The layer sheet and the hour axis come from fixed
 * layers and are set whether or not the index opened. Each tooltip lambda captures copies of the
 * plotted values and the plan's high, because the plan itself is moved into the chart.
 */
#include "testing/gallery_charts.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/context.h"
#include "analysis/days.h"
#include "controls/area_charts.h"
#include "format/clock.h"
#include "format/numbers.h"
#include "format/time_labels.h"
#include "index/reader.h"

namespace lumivore::testing {
namespace {

namespace core = lumivore_core;
using controls::ChartTip;
using controls::Layer;
using controls::LayerKind;
using controls::Tint;
using theme::Palette;

// This is the width of one five-minute bucket; 288 buckets span 24 hours (288 × 5 min = 1440 min).
constexpr std::int64_t kBucketMs = 5 * 60 * 1000;
constexpr std::int64_t kHourMs = 3600 * 1000;

// Rounds through ui::round_saturating and then formats the result as a count, for tooltip rows and
// captions.
QString count_text(double value) {
  return QString::fromStdString(ui::format_count(ui::round_saturating(value)));
}

// Returns one series of 288 token totals per agent, in the order token_buckets gives them, with
// the agent keys dropped. A failed read gives no series rather than an error.
std::vector<std::vector<double>> day_buckets(core::index::Reader& db, std::int64_t day_start) {
  std::vector<std::vector<double>> series;
  auto buckets = db.token_buckets(day_start, day_start + 288 * kBucketMs, kBucketMs);
  if (!buckets) return series;
  for (auto& [agent, values] : *buckets) series.push_back(std::move(values));
  return series;
}

// The newest Claude session: its context curve at its peak call.
void load_context(core::index::Reader& db, controls::AreaChartModel& chart, QString& caption,
                  std::int64_t& session_day) {
  core::index::SessionFilter filter;
  filter.agent = core::model::Agent::Claude;
  // With a limit of 1, only the first Claude session the reader returns is used.
  filter.limit = 1;
  auto sessions = db.sessions(filter);
  if (!sessions || sessions->empty()) return;
  const auto& session = sessions->front();
  // This is written before the context load, so the usage chart still compares against this
  // session's day when its context data cannot be loaded.
  session_day = session.created_at;
  auto data = core::context::load(db, session);
  if (!data) return;
  std::vector<controls::ContextSnapshotPoint> snapshots;
  snapshots.reserve(data->calls.size());
  // peak ends at the last call with the highest total, because >= moves it on ties: totals 5, 9, 9
  // give peak 2. A call without a snapshot counts as 0.
  std::size_t peak = 0;
  for (std::size_t i = 0; i < data->calls.size(); ++i) {
    const auto snapshot = data->snapshot(i);
    snapshots.push_back({data->calls[i].ts, snapshot ? snapshot->total : 0});
    if (snapshots[i].total >= snapshots[peak].total) peak = i;
  }
  controls::ContextCurveInput input{snapshots, data->window, data->compactions, peak};
  controls::ChartPlan plan = controls::context_curve(input);
  caption = QString::fromStdString(session.title);
  // The high and the first series' values are copied now, since plan is moved into the chart on
  // the next step.
  const double high = plan.high;
  std::vector<double> values = plan.series.front().values;
  // For a slot, the tooltip shows the label "#slot", one row and one marker. The marker's y is 1 -
  // value/high, so a value equal to high sits at 0 (the top) and a value of zero sits at 1 (the
  // bottom).
  chart.set_plan(std::move(plan), [values, high](int slot) -> std::optional<ChartTip> {
    if (slot < 0 || static_cast<std::size_t>(slot) >= values.size()) return std::nullopt;
    const double value = values[static_cast<std::size_t>(slot)];
    return ChartTip{QStringLiteral("#%1").arg(slot),
                    {{Tint::of(&Palette::data_primary), QStringLiteral("上下文"), count_text(value)}},
                    {{1 - value / high, Tint::of(&Palette::data_primary)}}};
  });
}

// Today as the clock has it, against the Claude fixture session's day, so
// both lines and the reference line have something to show.
void load_usage(core::index::Reader& db, std::int64_t now, std::int64_t other_day, controls::AreaChartModel& chart,
                QString& caption, QList<qreal>& spark, int& spark_count, int& spark_agent) {
  // Both series start at local midnight of their own date, so bucket i means the same time of day
  // on both.
  const std::int64_t today_start = core::analysis::day_bounds(core::analysis::local_date(now)).first;
  const std::int64_t other_start = core::analysis::day_bounds(core::analysis::local_date(other_day)).first;
  const auto today = day_buckets(db, today_start);
  const auto other = day_buckets(db, other_start);
  // Finds the bucket that now falls in, clamped to 0..287. For example, 13:07 is 787 minutes after
  // midnight, and 787 / 5 gives bucket 157.
  const auto now_bucket = static_cast<std::size_t>(std::clamp<std::int64_t>((now - today_start) / kBucketMs, 0, 287));
  controls::ChartPlan plan = controls::usage_chart({today, other, now_bucket, {}});
  const double high = plan.high;
  const std::vector<double> line = plan.series.front().values;
  // This is built from the comparison day's buckets and is only read by the tooltip rows.
  const std::vector<double> compare = controls::cumulative_series(other, 288);
  // The caption is the clock time followed by the last value of the plan's first series.
  caption = QString::fromStdString(ui::format_month_day_time(now)) + QStringLiteral(" · ") + count_text(line.back());
  chart.set_plan(std::move(plan), [line, compare, high](int slot) -> std::optional<ChartTip> {
    // Slots 0 through 288 inclusive are accepted. Today's row and marker are added only where the
    // slot lies within line's length.
    if (slot < 0 || slot > 288) return std::nullopt;
    const auto at = static_cast<std::size_t>(slot);
    ChartTip tip{controls::five_minute_label(at), {}, {}};
    if (at < line.size()) {
      tip.rows.push_back({Tint::of(&Palette::data_primary), QStringLiteral("今天"), count_text(line[at])});
      tip.markers.push_back({1 - line[at] / high, Tint::of(&Palette::data_primary)});
    }
    tip.rows.push_back({Tint::of(&Palette::data_compare), QStringLiteral("对比日"), count_text(compare[at])});
    tip.markers.push_back({1 - compare[at] / high, Tint::of(&Palette::data_compare)});
    return tip;
  });
  // The sparkline shows the busiest agent of today.
  auto buckets = db.token_buckets(today_start, today_start + 288 * kBucketMs, kBucketMs);
  if (!buckets) return;
  // best starts below zero, so the first agent wins even with a zero total. Later agents replace
  // it only with a strictly larger sum, so on a tie the earlier agent stays.
  double best = -1;
  for (const auto& [agent, values] : *buckets) {
    double sum = 0;
    for (const double v : values) sum += v;
    if (sum > best) {
      best = sum;
      spark = QList<qreal>(values.begin(), values.end());
      spark_agent = static_cast<int>(agent.ordinal());
    }
  }
  // This is the number of spark values to draw: every bucket up to and including now's, so bucket
  // 157 gives 158. It is set only when the bucket read succeeds.
  spark_count = static_cast<int>(now_bucket) + 1;
}

// Every layer kind once, and the axis label builders' two placements.
std::vector<Layer> every_layer_kind() {
  const Tint muted = Tint::of(&Palette::text_muted);
  // The sheet includes edge cases: a one-point polyline, a dot of size 0, and dashed rules, marked
  // by the trailing true.
  std::vector<Layer> layers{
      Layer::shade(0.72, Tint::of(&Palette::bg_subtle)),
      Layer::hrule(0.0, Tint::of(&Palette::grid)),
      Layer::hrule(0.5, Tint::of(&Palette::grid)),
      Layer::hrule(1.0, Tint::of(&Palette::axis)),
      Layer::hrule(0.3, Tint::of(&Palette::data_ref), true),
      Layer::vrule(0.72, Tint::of(&Palette::data_ref), true),
      Layer::vrule(0.25, Tint::of(&Palette::border_strong), true),
      Layer::polyline({{0, 0.9}, {0.2, 0.7}, {0.4, 0.75}, {0.6, 0.4}, {0.72, 0.35}}, Tint::of(&Palette::data_primary)),
      Layer::polyline({{0.1, 0.2}}, Tint::of(&Palette::danger)),
      Layer::dot({0.6, 0.4}, 4, Tint::of(&Palette::data_primary)),
      Layer::dot({0.4, 0.75}, 0, Tint::of(&Palette::data_primary)),
      Layer::label(LayerKind::LabelLeft, QStringLiteral("压缩"), muted, {0.25, 0}, {4, 2}),
      Layer::label(LayerKind::LabelCentre, QStringLiteral("居中 1,234"), Tint::of(&Palette::text), {0.5, 0.5}, {0, -8}),
      controls::reference_label(0.3, QStringLiteral("窗口 20 万")),
  };
  // Tick positions are fractions of the plot's height. y_axis_labels turns each tick into a label
  // layer, which is appended after the fixed layers.
  const controls::AxisTick ticks[] = {{0.05, QStringLiteral("12 万")}, {0.5, QStringLiteral("6 万")}};
  for (Layer& label : controls::y_axis_labels(ticks, muted)) layers.push_back(std::move(label));
  return layers;
}

std::vector<Layer> hour_labels() {
  std::vector<controls::AxisTick> ticks;
  // Makes nine ticks, from 00:00 to 24:00 every three hours, each placed at hour/24 of the width;
  // 09:00, for example, sits at 0.375.
  for (int hour = 0; hour <= 24; hour += 3) {
    ticks.push_back({hour / 24.0, QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))});
  }
  return controls::x_axis_labels(ticks);
}

}  // namespace

GalleryChartsModel::GalleryChartsModel(QObject* parent) : QObject(parent) {}

std::unique_ptr<GalleryChartsModel> GalleryChartsModel::make(const std::filesystem::path& data_dir) {
  auto model = std::make_unique<GalleryChartsModel>();
  // now is read once, so the usage chart, its caption and its now bucket all agree.
  const std::int64_t now = ui::now_ms();
  if (auto db = core::index::Reader::open(data_dir / "index.db")) {
    // If no Claude session is found this stays at now, and the comparison day is today itself.
    std::int64_t session_day = now;
    load_context(*db, model->context_, model->context_caption_, session_day);
    load_usage(*db, now, session_day, model->usage_, model->usage_caption_, model->spark_values_, model->spark_count_,
               model->spark_agent_);
  }
  // These two sheets use no index data, so they are set outside the open check.
  model->sheet_.set_layers(every_layer_kind());
  model->hours_.set_layers(hour_labels());
  return model;
}

}  // namespace lumivore::testing
