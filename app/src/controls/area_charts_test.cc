/*
 * Checks the chart builders against hand-worked numbers: the chunking of snapshots into points,
 * the context curve's ticks, range, window rule, compaction markers and cursor, and that the frame
 * is the curve without its cursor. Also checks the usage chart's cumulative series, yesterday's
 * line and reference line, the five-minute labels and the quota ranges for both spans. Helpers
 * build evenly timed snapshots, one series of 288 buckets per day, and find layers by kind and
 * colour.
 */
#include "controls/area_charts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumivore::controls {
namespace {

using theme::Palette;

std::vector<QString> tick_labels(const ChartPlan& plan) {
  std::vector<QString> out;
  for (const Tick& tick : plan.ticks) out.push_back(tick.label);
  return out;
}

// Snapshot i has ts = i × 1000, and all share the same total.
std::vector<ContextSnapshotPoint> snapshots(std::size_t n, std::int64_t total = 100) {
  std::vector<ContextSnapshotPoint> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<std::int64_t>(i) * 1000, total});
  return out;
}

// Returns the first layer matching both kind and colour, or null.
const Layer* find_layer(const std::vector<Layer>& layers, LayerKind kind, Tint color) {
  const auto found = std::find_if(layers.begin(), layers.end(),
                                  [&](const Layer& l) { return l.kind == kind && l.color == color; });
  return found == layers.end() ? nullptr : &*found;
}

TEST(CurvePoints, AtMostThreeHundredPeaks) {
  struct Case {
    std::size_t snapshots;
    std::size_t points;
  };
  // 301 snapshots give chunk 2, so 151 points; 900 give chunk 3, so 300 points.
  for (const Case c : {Case{1, 1}, Case{300, 300}, Case{301, 151}, Case{900, 300}}) {
    EXPECT_EQ(curve_points(snapshots(c.snapshots)).size(), c.points) << c.snapshots;
  }
  // Each chunk keeps its peak, labelled by its number.
  std::vector<ContextSnapshotPoint> spiky = snapshots(301, 5);
  // Index 3 falls in chunk 1, snapshots 2 and 3, so point 1 carries the 900.
  spiky[3].total = 900;
  const auto points = curve_points(spiky);
  EXPECT_EQ(points[1].value, 900);
  EXPECT_EQ(points[1].label, "1");
  EXPECT_EQ(points[150].label, "150");
}

TEST(ContextCurve, WindowAboveThePeak) {
  auto shots = snapshots(10, 150'000);
  // 4500 falls between snapshots 4 and 5 at ts 4000 and 5000; -10 comes before every snapshot, so
  // it gets no marker.
  const std::int64_t compactions[] = {4'500, -10};
  // The fields are snapshots, window, compactions and selected; 9 is the last of ten calls.
  const ChartPlan plan = context_curve({shots, 200'000, compactions, 9});
  EXPECT_EQ(tick_labels(plan), (std::vector<QString>{"0", "5 万", "10 万", "15 万", "20 万"}));
  // The window of 200 000 is the top, so high = 1.1 × 200 000.
  EXPECT_DOUBLE_EQ(plan.high, 220'000);
  EXPECT_EQ(plan.area_id, "context-curve");
  EXPECT_EQ(plan.tips_id, "context-tips");
  EXPECT_EQ(plan.height, 170);
  EXPECT_EQ(plan.slots, 10);
  EXPECT_EQ(plan.hover_slots, 10);
  const Layer* window = find_layer(plan.front, LayerKind::HRule, Tint::of(&Palette::data_ref));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->dashed);
  EXPECT_NEAR(window->at.y(), 1 - 200'000.0 / 220'000, 1e-12);
  // As the summary writes it beside the curve.
  EXPECT_EQ(plan.front[1].text, "窗口 20.0 万");
  // One compaction marker: the one before every snapshot has none.
  const Layer* marker = find_layer(plan.front, LayerKind::VRule, Tint::of(&Palette::border_strong));
  ASSERT_NE(marker, nullptr);
  EXPECT_DOUBLE_EQ(marker->at.x(), 4.0 / 9);
  EXPECT_EQ(std::count_if(plan.front.begin(), plan.front.end(), [](const Layer& l) { return l.text == "压缩"; }), 1);
  // The cursor of the selected call closes the front layers.
  ASSERT_GE(plan.front.size(), 2u);
  EXPECT_EQ(plan.front[plan.front.size() - 2].kind, LayerKind::Polyline);
  EXPECT_EQ(plan.front.back().kind, LayerKind::Dot);
  // Call 9 of 10 sits at x = 9 / 9 = 1.
  EXPECT_DOUBLE_EQ(plan.front.back().at.x(), 1.0);
  EXPECT_DOUBLE_EQ(plan.front.back().radius, 4);
  ASSERT_EQ(plan.series.size(), 1u);
  EXPECT_EQ(plan.series[0].style, CurveStyle::Linear);
  EXPECT_EQ(plan.series[0].fill, Tint::of(&Palette::data_primary_fill));
}

// What a selection leaves alone is the curve without its cursor; the
// cursor alone follows the selected call.
TEST(ContextCurve, TheFrameIsTheCurveWithoutItsCursor) {
  auto shots = snapshots(10, 150'000);
  const std::int64_t compactions[] = {4'500};
  // Different selections, 3 and 7, show that the frame does not depend on the selected call.
  const ChartPlan whole = context_curve({shots, 200'000, compactions, 3});
  const ChartPlan frame = context_curve_frame({shots, 200'000, compactions, 7});
  // The whole curve has exactly two more front layers, the cursor's line and dot.
  ASSERT_EQ(frame.front.size() + 2, whole.front.size());
  for (std::size_t i = 0; i < frame.front.size(); ++i) {
    EXPECT_EQ(frame.front[i].kind, whole.front[i].kind) << i;
    EXPECT_EQ(frame.front[i].at, whole.front[i].at) << i;
    EXPECT_EQ(frame.front[i].text, whole.front[i].text) << i;
  }
  EXPECT_EQ(frame.back.size(), whole.back.size());
  EXPECT_DOUBLE_EQ(frame.high, whole.high);
  const std::vector<Layer> cursor = context_cursor(shots, 3, whole.high);
  ASSERT_EQ(cursor.size(), 2u);
  EXPECT_EQ(cursor[0].kind, LayerKind::Polyline);
  EXPECT_EQ(cursor[1].at, whole.front.back().at);
  EXPECT_DOUBLE_EQ(cursor[1].at.x(), 3.0 / 9);
  // A selection past the end stays on the last call; no calls, no cursor.
  EXPECT_DOUBLE_EQ(context_cursor(shots, 40, whole.high)[1].at.x(), 1.0);
  EXPECT_TRUE(context_cursor({}, 0, 1).empty());
}

TEST(ContextCurve, PeakOfZeroGivesTicksZeroAndOne) {
  auto shots = snapshots(3, 0);
  const ChartPlan plan = context_curve({shots, std::nullopt, {}, 0});
  EXPECT_EQ(tick_labels(plan), (std::vector<QString>{"0", "1"}));
  // An all-zero curve gives top 1, high 1.1 and ticks 0 and 1; without a window there is no rule.
  EXPECT_DOUBLE_EQ(plan.high, 1.1);
  EXPECT_EQ(find_layer(plan.front, LayerKind::HRule, Tint::of(&Palette::data_ref)), nullptr);
}

// One series of 288 buckets, zero except where given.
std::vector<std::vector<double>> day(std::initializer_list<std::pair<std::size_t, double>> buckets) {
  std::vector<double> values(288, 0.0);
  for (const auto& [at, value] : buckets) values[at] = value;
  return {values};
}

TEST(UsageChart, IdleDay) {
  const auto today = day({});
  const auto yesterday = day({});
  const ChartPlan plan = usage_chart({today, yesterday, 140, {}});
  EXPECT_EQ(tick_labels(plan), (std::vector<QString>{"0", "1", "2"}));
  // top = 1 × 1.02, whose nice axis tops at 2.
  EXPECT_DOUBLE_EQ(plan.high, 2);
  EXPECT_EQ(find_layer(plan.front, LayerKind::HRule, Tint::of(&Palette::data_ref)), nullptr);
  EXPECT_EQ(plan.slots, 289);
  EXPECT_EQ(plan.tips_id, "tokens-tips");
  EXPECT_EQ(plan.height, 190);
}

TEST(UsageChart, ThreeMinutesAfterMidnight) {
  const auto today = day({{0, 40}});
  // With yesterday's bucket 0 at 0 there is no reference line; at 500 the line reads 500.
  for (const double first : {0.0, 500.0}) {
    const auto yesterday = day({{0, first}, {100, 9'000}});
    const ChartPlan plan = usage_chart({today, yesterday, 0, {}});
    // now_bucket 0 gives two points: 0 before bucket 0 and 40 after it.
    ASSERT_EQ(plan.series[0].values, (std::vector<double>{0, 40}));
    EXPECT_EQ(plan.labels, (std::vector<QString>{"00:00", "00:05"}));
    const Layer* ref = find_layer(plan.front, LayerKind::HRule, Tint::of(&Palette::data_ref));
    EXPECT_EQ(ref != nullptr, first > 0) << first;
    if (ref) {
      EXPECT_EQ(plan.front[1].text, "昨日同时段 500");
    }
    // Yesterday's line spans the whole day on the back layers.
    const Layer* line = find_layer(plan.back, LayerKind::Polyline, Tint::of(&Palette::data_compare));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points.size(), 289u);
    EXPECT_DOUBLE_EQ(line->points.back().x(), 1.0);
  }
}

TEST(UsageChart, HostTextForTheReferenceLine) {
  const auto today = day({{0, 40}});
  const auto yesterday = day({{0, 500}});
  // now_bucket 3 takes yesterday's total through bucket 3, which is 500.
  const ChartPlan plan = usage_chart({today, yesterday, 3, [](double v) { return QString("~%1").arg(v); }});
  EXPECT_EQ(plan.front[1].text, "昨日同时段 ~500");
}

TEST(CumulativeSeries, TotalBeforeEachBucket) {
  const std::vector<std::vector<double>> series{{1, 2, 3}, {10, 20, 30}};
  // The running sums are 0, then 1 + 10, then + 2 + 20, then + 3 + 30.
  EXPECT_EQ(cumulative_series(series, 3), (std::vector<double>{0, 11, 33, 66}));
  EXPECT_EQ(five_minute_label(288), "24:00");
  EXPECT_EQ(five_minute_label(13), "01:05");
}

std::vector<QuotaPoint> quota_points(std::initializer_list<std::vector<double>> values) {
  std::vector<QuotaPoint> out;
  for (const auto& v : values) out.push_back({v, QString()});
  return out;
}

TEST(QuotaChart, Ranges) {
  struct Case {
    QuotaSpan span;
    std::vector<QuotaPoint> points;
    QuotaRange range;
  };
  // The last case has range 97.9, and 98.9 / 10 is still more than 5 steps, so u = 20; low0 =
  // floor(1.5 / 20) × 20 = 0 and high = min(120, 100), giving 5 steps.
  const Case cases[] = {
      {QuotaSpan::Week, quota_points({{1}, {3}}), {0, 20, 5}},
      {QuotaSpan::Week, quota_points({{95}}), {0, 100, 5}},
      {QuotaSpan::Week, {}, {0, 20, 5}},
      {QuotaSpan::Today, quota_points({{40}, {41.5}, {42}}), {39, 43, 4}},
      {QuotaSpan::Today, quota_points({{0}, {0}}), {0, 0.5, 1}},
      {QuotaSpan::Today, quota_points({{2}, {99.9}}), {0, 100, 5}},
  };
  for (const Case& c : cases) {
    const QuotaRange r = quota_range(c.span, c.points);
    EXPECT_DOUBLE_EQ(r.low, c.range.low);
    EXPECT_DOUBLE_EQ(r.high, c.range.high);
    EXPECT_EQ(r.steps, c.range.steps);
  }
}

}  // namespace
}  // namespace lumivore::controls
