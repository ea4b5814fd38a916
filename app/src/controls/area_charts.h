// The context curve of one session and the dashboard's usage chart as
// data, and the quota charts' scale. Each chart gives the series with their
// colours, styles and fills, the pinned range, the slot count, the layers
// under and over the areas and the chart's ids and height. The hosting views
// feed the data and the tooltip rows.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "controls/chart_axis.h"
#include "controls/plot_layer.h"

namespace lumivore::controls {

enum class CurveStyle { Linear, Step };

struct AreaSeries {
  std::vector<double> values;  // point i at x = i / (slots - 1)
  Tint stroke;
  CurveStyle style = CurveStyle::Linear;
  // The colour at the top of the plot, fading to nothing at the baseline;
  // none for no fill.
  std::optional<Tint> fill;
};

struct ChartPlan {
  std::vector<QString> labels;  // one per point
  std::vector<AreaSeries> series;
  double low = 0;
  double high = 1;
  int slots = 2;
  std::vector<Tick> ticks;
  std::vector<Layer> back;
  std::vector<Layer> front;
  QString area_id;  // empty when the chart area has none
  QString tips_id;
  int hover_slots = 0;
  int height = 190;
};

// --- context curve ---------------------------------------------------------

struct ContextSnapshotPoint {
  std::int64_t ts = 0;
  std::int64_t total = 0;
};

struct CurvePoint {
  QString label;
  double value = 0;
};

// At most 300 points: chunks of max(1, ceil(n / 300)) snapshots, each the
// peak of its chunk, labelled by the chunk's number.
std::vector<CurvePoint> curve_points(std::span<const ContextSnapshotPoint> snapshots);

struct ContextCurveInput {
  std::span<const ContextSnapshotPoint> snapshots;  // in call order
  std::optional<std::int64_t> window;
  std::span<const std::int64_t> compactions;  // times
  std::size_t selected = 0;                   // index into the snapshots
};
ChartPlan context_curve(const ContextCurveInput& input);
// The curve without the selected call's line and dot: everything a
// selection leaves as it is.
ChartPlan context_curve_frame(const ContextCurveInput& input);
// The selected call's line and dot, drawn over the frame's front layers of
// a plot reaching `high`.
std::vector<Layer> context_cursor(std::span<const ContextSnapshotPoint> snapshots, std::size_t selected, double high);

// --- usage chart -----------------------------------------------------------

// Running totals over the buckets of all series: value j is the total of
// the buckets before j, for j = 0 .. last.
std::vector<double> cumulative_series(std::span<const std::vector<double>> series, std::size_t last);
// "HH:MM" of bucket j's start; 288 reads "24:00".
QString five_minute_label(std::size_t bucket);

struct UsageChartInput {
  std::span<const std::vector<double>> today;      // per series, 288 buckets
  std::span<const std::vector<double>> yesterday;  // the same
  std::size_t now_bucket = 0;
  // The reference line's value text; the compact count format by default.
  std::function<QString(double)> reference_text;
};
ChartPlan usage_chart(const UsageChartInput& input);

// --- quota scale -----------------------------------------------------------

enum class QuotaSpan { Today, Week };

struct QuotaPoint {
  std::vector<double> values;  // one per series, percent
  QString label;
};

struct QuotaRange {
  double low = 0;
  double high = 20;
  int steps = 5;
};
QuotaRange quota_range(QuotaSpan span, std::span<const QuotaPoint> points);

}  // namespace lumivore::controls
