/*
 * Turns raw data into ChartPlans for three charts: the context curve, the dashboard's cumulative
 * usage against yesterday, and the quota axis range. The context curve is split into a frame and a
 * cursor, so a selection can swap only the cursor's front layers. Layer positions are fractions of
 * the plot: x runs 0..1 across the slots and y = 1 - value / high, measured down from the top.
 * Ticks from nice_axis and compact_ticks become back layers (grid) and front layers through
 * tick_layers.
 */
#include "controls/area_charts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/last_before.h"
#include "format/numbers.h"

namespace lumivore::controls {
namespace {

using theme::Palette;

QString compact(double value) { return QString::fromStdString(ui::format_compact_number(value)); }

void append(std::vector<Layer>& to, std::vector<Layer> layers) {
  to.insert(to.end(), std::make_move_iterator(layers.begin()), std::make_move_iterator(layers.end()));
}

}  // namespace

// --- context curve ---------------------------------------------------------

std::vector<CurvePoint> curve_points(std::span<const ContextSnapshotPoint> snapshots) {
  const std::size_t n = snapshots.size();
  // chunk = ceil(n / 300), at least 1: 301 snapshots give chunk 2 and 151 points; 900 give chunk 3
  // and 300 points.
  const std::size_t chunk = std::max<std::size_t>(1, (n + 299) / 300);
  std::vector<CurvePoint> points;
  points.reserve((n + chunk - 1) / chunk);
  for (std::size_t start = 0; start < n; start += chunk) {
    // Starting from the lowest int64 lets any total, even a negative one, become the peak; every
    // chunk holds at least one snapshot.
    std::int64_t peak = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = start; i < std::min(n, start + chunk); ++i) peak = std::max(peak, snapshots[i].total);
    // The label is the chunk's index, not the index of a snapshot.
    points.push_back({QString::number(points.size()), static_cast<double>(peak)});
  }
  return points;
}

ChartPlan context_curve_frame(const ContextCurveInput& input) {
  ChartPlan plan;
  plan.area_id = QStringLiteral("context-curve");
  plan.tips_id = QStringLiteral("context-tips");
  plan.height = 170;
  const std::size_t n = input.snapshots.size();
  const auto points = curve_points(input.snapshots);
  AreaSeries series{{}, Tint::of(&Palette::data_primary), CurveStyle::Linear, Tint::of(&Palette::data_primary_fill)};
  series.values.reserve(points.size());
  double largest = 0;
  for (const CurvePoint& point : points) {
    plan.labels.push_back(point.label);
    series.values.push_back(point.value);
    largest = std::max(largest, point.value);
  }
  plan.series.push_back(std::move(series));
  plan.slots = static_cast<int>(points.size());
  plan.hover_slots = plan.slots;

  // The window counts toward the top so its rule stays inside the plot, and the floor of 1 keeps
  // an all-zero session from a zero range.
  const double top = std::max({largest, input.window ? static_cast<double>(*input.window) : 0.0, 1.0});
  const NiceAxis axis = nice_axis(top);
  plan.low = 0;
  // Peak 150 000 and window 200 000 give top 200 000, so high is 1.1 × 200 000 = 220 000; an
  // all-zero curve gives top 1 and high 1.1.
  plan.high = std::max(1.1 * top, axis.top);
  plan.ticks = compact_ticks(axis, plan.high);
  TickLayers ticks = tick_layers(plan.ticks);
  plan.back = std::move(ticks.back);

  // At least 1, so a single snapshot does not divide by zero; snapshot i sits at x = i / (n - 1).
  const double last = static_cast<double>(std::max<std::size_t>(n, 2) - 1);
  if (input.window) {
    const double y = 1 - static_cast<double>(*input.window) / plan.high;
    plan.front.push_back(Layer::hrule(y, Tint::of(&Palette::data_ref), true));
    plan.front.push_back(reference_label(y, QStringLiteral("窗口 ") + QString::fromStdString(ui::format_count(*input.window))));
  }
  // The last snapshot before each compaction; none before it, no marker.
  const auto befores =
      lumivore_core::base::last_before(n, input.compactions, [&](std::size_t i) { return input.snapshots[i].ts; });
  for (const std::optional<std::size_t>& before : befores) {
    if (!before) continue;
    // Ten snapshots at ts 0, 1000 .. 9000 with a compaction at 4500: the last snapshot before it
    // is 4, so x = 4/9.
    const double x = static_cast<double>(*before) / last;
    plan.front.push_back(Layer::vrule(x, Tint::of(&Palette::border_strong), true));
    plan.front.push_back(
        Layer::label(LayerKind::LabelLeft, QStringLiteral("压缩"), Tint::of(&Palette::text_muted), {x, 0}, {4, 2}));
  }
  // Tick labels go after the window and compaction layers; context_curve then appends the cursor,
  // so the cursor always closes the front list.
  append(plan.front, std::move(ticks.front));
  return plan;
}

std::vector<Layer> context_cursor(std::span<const ContextSnapshotPoint> snapshots, std::size_t selected, double high) {
  const std::size_t n = snapshots.size();
  if (n == 0) return {};
  const double last = static_cast<double>(std::max<std::size_t>(n, 2) - 1);
  // A selection past the end clamps to the last call: 40 with 10 calls gives call 9, x = 1.
  const std::size_t call = std::min(selected, n - 1);
  const double x = static_cast<double>(call) / last;
  std::vector<Layer> cursor;
  cursor.push_back(Layer::polyline({{x, 0}, {x, 1}}, Tint::of(&Palette::ink), 1.5));
  // The dot's height uses this call's own total over the same `high` as the frame, so it lines up
  // with the frame's rules.
  cursor.push_back(
      Layer::dot({x, 1 - static_cast<double>(snapshots[call].total) / high}, 4, Tint::of(&Palette::data_primary)));
  return cursor;
}

ChartPlan context_curve(const ContextCurveInput& input) {
  ChartPlan plan = context_curve_frame(input);
  append(plan.front, context_cursor(input.snapshots, input.selected, plan.high));
  return plan;
}

// --- usage chart -----------------------------------------------------------

std::vector<double> cumulative_series(std::span<const std::vector<double>> series, std::size_t last) {
  std::vector<double> out;
  out.reserve(last + 1);
  double running = 0;
  // Value j sums buckets 0..j-1 of every series, and a series shorter than j adds nothing: {1,2,3}
  // and {10,20,30} give 0, 11, 33, 66.
  for (std::size_t j = 0; j <= last; ++j) {
    if (j > 0) {
      for (const auto& values : series) {
        if (j - 1 < values.size()) running += values[j - 1];
      }
    }
    out.push_back(running);
  }
  return out;
}

QString five_minute_label(std::size_t bucket) {
  // Hours are bucket / 12 and minutes (bucket % 12) × 5: 13 gives "01:05", 288 gives "24:00".
  return QStringLiteral("%1:%2").arg(bucket / 12, 2, 10, QLatin1Char('0')).arg((bucket % 12) * 5, 2, 10, QLatin1Char('0'));
}

ChartPlan usage_chart(const UsageChartInput& input) {
  ChartPlan plan;
  plan.tips_id = QStringLiteral("tokens-tips");
  plan.height = 190;
  // There are 289 slots, one for the start of each of the 288 buckets and one for the end of the
  // day.
  plan.slots = 289;
  plan.hover_slots = 289;
  const std::size_t n = input.now_bucket;
  // Today runs to the end of the current bucket, capped at 288: now_bucket 0 gives two values,
  // before and after bucket 0.
  std::vector<double> today = cumulative_series(input.today, std::min<std::size_t>(n + 1, 288));
  const std::vector<double> yesterday = cumulative_series(input.yesterday, 288);
  for (std::size_t j = 0; j < today.size(); ++j) plan.labels.push_back(five_minute_label(j));

  // 2 % headroom over the larger day's total, never below 1: an idle day gives 1.02, whose nice
  // axis tops at 2.
  const double top = std::max({today.back(), yesterday.back(), 1.0}) * 1.02;
  const NiceAxis axis = nice_axis(top);
  plan.low = 0;
  plan.high = axis.top;
  plan.ticks = compact_ticks(axis, plan.high);
  TickLayers ticks = tick_layers(plan.ticks);
  plan.back = std::move(ticks.back);
  std::vector<QPointF> line;
  line.reserve(yesterday.size());
  for (std::size_t j = 0; j < yesterday.size(); ++j) {
    // Yesterday spans all 289 points at x = j / 288, ending at x = 1.
    line.emplace_back(static_cast<double>(j) / 288, 1 - yesterday[j] / plan.high);
  }
  plan.back.push_back(Layer::polyline(std::move(line), Tint::of(&Palette::data_compare), 1.5));

  // Yesterday's buckets 0 .. min(n, 287), the same stretch of its day.
  const double same_time = yesterday[std::min<std::size_t>(n, 287) + 1];
  // No reference line while yesterday had nothing by this time.
  if (same_time > 0) {
    const double y = 1 - same_time / plan.high;
    plan.front.push_back(Layer::hrule(y, Tint::of(&Palette::data_ref), true));
    const QString value = input.reference_text ? input.reference_text(same_time) : compact(same_time);
    plan.front.push_back(reference_label(y, QStringLiteral("昨日同时段 ") + value));
  }
  append(plan.front, std::move(ticks.front));
  plan.series.push_back(
      {std::move(today), Tint::of(&Palette::data_primary), CurveStyle::Linear, Tint::of(&Palette::data_primary_fill)});
  return plan;
}

// --- quota scale -----------------------------------------------------------

QuotaRange quota_range(QuotaSpan span, std::span<const QuotaPoint> points) {
  std::optional<double> smallest, largest;
  for (const QuotaPoint& point : points) {
    for (const double value : point.values) {
      smallest = std::min(smallest.value_or(value), value);
      largest = std::max(largest.value_or(value), value);
    }
  }
  if (span == QuotaSpan::Week) {
    // The week scale rounds 1.1 × the largest value up to a multiple of 20 within 20..100: 3 gives
    // 20, and 95 gives 104.5, then 120, clamped to 100.
    const double top = std::clamp(std::ceil(1.1 * largest.value_or(0) / 20) * 20, 20.0, 100.0);
    return {0, top, 5};
  }
  const double m = smallest.value_or(100);
  const double big = largest.value_or(0);
  const double r = big - m;
  double u = 20;
  // Picks the smallest step that fits the range plus 1 in at most 5 steps, else 20: for 40..42, 3
  // / 0.5 = 6 is too many and 3 / 1 = 3 fits, so u = 1.
  for (const double step : {0.5, 1.0, 2.0, 2.5, 5.0, 10.0}) {
    if ((r + 1) / step <= 5) {
      u = step;
      break;
    }
  }
  // With u = 1 and a smallest value of 40, low0 = floor(39.5) = 39; high = ceil(42.3) = 43, giving
  // 4 steps.
  const double low0 = std::floor((m - 0.5) / u) * u;
  const double high = std::max(std::min(std::ceil((big + 0.3) / u) * u, 100.0), low0 + u);
  // Low is clamped to 0 only after high has used low0: values of 0 give low0 = -0.5, high =
  // max(0.5, 0) = 0.5, low 0 and 1 step.
  const double low = std::max(low0, 0.0);
  const int steps = std::max(static_cast<int>(std::lround((high - low) / u)), 1);
  return {low, high, steps};
}

}  // namespace lumivore::controls
