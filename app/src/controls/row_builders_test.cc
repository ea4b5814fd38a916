/*
 * Checks each list-element rule against hand-worked widths, corner flags, positions and counts,
 * feeding one function fixed inputs per case and comparing the exact numbers. The share-bar and
 * timeline cases also pin the edges: zero weights, a zero or too narrow width, a bar near the
 * track's end and no "now" marker.
 */
#include "controls/row_builders.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace lumivore::controls {
namespace {

TEST(TableCells, TheShorterListDecidesAndOnlyKindOneIsFixed) {
  EXPECT_EQ(paired_count(3, 2), 2u);
  EXPECT_EQ(paired_count(1, 4), 1u);
  EXPECT_EQ(paired_count(0, 4), 0u);
  EXPECT_TRUE(cell_shown(1, 3));
  // Column 2 with two plans: paired_count(2, 3) is 2, and 2 < 2 fails, so the third cell has no
  // column to pair with.
  EXPECT_FALSE(cell_shown(2, 2));
  EXPECT_FALSE(cell_shown(0, 0));
  EXPECT_TRUE(is_fixed({1, 88, false}));
  EXPECT_FALSE(is_fixed({2, 88, false}));
  EXPECT_FALSE(is_fixed({0, 0, true}));
  EXPECT_FALSE(is_fixed({-1, 10, false}));
}

TEST(ShareWidths, SharedByWeightWithATwoPixelFloorBetweenTheGaps) {
  struct Case {
    std::vector<double> weights;
    double width;
    std::vector<double> want;
    double gap = 0;
  };
  // Worked cases: {1, 1, 2} on 104 px with gap 2 loses 4 px to the two gaps and shares the
  // remaining 100 as 25/25/50; in {1000, 1, 1} the small ones would get about 0.1 px, so each is
  // held at 2 and the first takes the other 96; {3, 1} on 0 px keeps both floors even though they
  // overrun the width.
  const Case cases[] = {
      {{1}, 200, {200}},
      {{0, 1}, 100, {2, 98}},
      {{1, 1, 2}, 100, {25, 25, 50}},
      {{0, 0}, 100, {2, 2}},
      {{1000, 1, 1}, 100, {96, 2, 2}},
      {{}, 100, {}},
      {{3, 1}, 0, {2, 2}},
      // The cost split: 2 px between segments, none after the last.
      {{1, 1, 2}, 104, {25, 25, 50}, 2},
      {{1}, 200, {200}, 2},
      {{1, 0, 1}, 103, {49.5, 2, 49.5}, 1},
  };
  for (const auto& c : cases) {
    const auto widths = share_widths(c.weights, c.width, c.gap);
    ASSERT_EQ(widths.size(), c.want.size());
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.want[i], 1e-9) << i;
  }
}

TEST(ShareWidths, SumToTheWidthWhenTheFloorsFit) {
  // Five weights including a zero and a tiny one: their 2 px floors take at most 10 of the 317 px,
  // so the widths can still sum exactly to the width.
  const std::vector<double> weights{5, 0, 0.01, 3, 7};
  const auto widths = share_widths(weights, 317);
  EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), 317, 1e-9);
  for (double w : widths) EXPECT_GE(w, kShareSegmentMin);
}

TEST(SegmentEnds, OuterCornersOnly) {
  EXPECT_EQ(segment_ends(0, 0), (SegmentEnds{true, true}));
  EXPECT_EQ(segment_ends(0, 2), (SegmentEnds{true, false}));
  EXPECT_EQ(segment_ends(1, 2), (SegmentEnds{false, false}));
  EXPECT_EQ(segment_ends(2, 2), (SegmentEnds{false, true}));
}

TEST(StepBars, DarkUpToTheBarAfterTheStep) {
  const struct {
    std::int64_t step;
    bool want[3];
  } cases[] = {{0, {true, false, false}}, {1, {true, true, false}}, {2, {true, true, true}}, {5, {true, true, true}}};
  for (const auto& c : cases) {
    // Bar i is dark when i ≤ step + 1, so step 0 lights only bar 1, and any step from 1 up lights
    // both the first two.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(step_bar_on(i, c.step), c.want[i - 1]) << c.step << " bar " << i;
  }
}

TEST(GridMarks, EighthsWithTheLastPulledIn) {
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(grid_mark_x(i, 800), i * 100.0) << i;
  EXPECT_DOUBLE_EQ(grid_mark_x(8, 800), 799);
}

TEST(TimelineAxis, HourLabelsStandByTheirHourAndMakeWayForNow) {
  EXPECT_DOUBLE_EQ(hour_label_x(0, 480), 0);
  // Hour 24 sits flush right at 480 − 32 = 448; hour 12 falls at 12/24 × 480 = 240, less 20, which
  // gives 220.
  EXPECT_DOUBLE_EQ(hour_label_x(24, 480), 448);
  EXPECT_DOUBLE_EQ(hour_label_x(12, 480), 220);
  struct Case {
    double now;
    std::int64_t hour;
    bool clear;
  };
  // On 480 px the 12:00 label spans 220..252, "现在" 28 px centred on now.
  const Case cases[] = {
      {-1, 12, true},
      {11.7 / 24, 12, false},  // 220..248 covers it
      {12.0 / 24, 12, false},
      {13.0 / 24, 12, false},   // 246..274 still touches 252
      {13.5 / 24, 12, true},    // 256..284
      {11.7 / 24, 9, true},
      {0.2 / 24, 0, false},
      {23.9 / 24, 24, false},
  };
  for (const Case& c : cases) EXPECT_EQ(hour_label_clear(c.hour, c.now, 480), c.clear) << c.now * 24 << " h, " << c.hour;
}

TEST(TimelineAxis, BarsAreThreePixelsAtLeastAndEndWithTheTrack) {
  struct Case {
    double left, width, bed;
    BarExtent want;
  };
  const Case cases[] = {
      {0.25, 0.25, 400, {100, 100}},
      {0.5, 0.003, 400, {200, 3}},
      {0.999, 0.003, 400, {399.6, 0.4}},   // near midnight: cut at the end
      {0.99, 0.01, 400, {396, 4}},
      {1, 0.003, 400, {400, 0}},
      {0.5, 0.1, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const BarExtent got = bar_extent(c.left, c.width, c.bed);
    EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.left;
    EXPECT_NEAR(got.width, c.want.width, 1e-9) << c.left;
    // Every bar, however widened, must end on or before the track's end; the 0.5/0.003 case is 1.2
    // px on 400 px and is raised to 3.
    EXPECT_LE(got.x + got.width, std::max(c.bed, 0.0) + 1e-9) << c.left;
  }
}

TEST(DashCount, OnePerSevenPixels) {
  // 100 / 7 is about 14.3 and gives 15 dashes, so a partial step still gets a dash (7.5 gives 2);
  // zero and negative heights give none.
  EXPECT_EQ(dash_count(100), 15);
  EXPECT_EQ(dash_count(7), 1);
  EXPECT_EQ(dash_count(7.5), 2);
  EXPECT_EQ(dash_count(0), 0);
  EXPECT_EQ(dash_count(-3), 0);
}

TEST(ContextBar, FractionsNeverPassTheWhole) {
  const std::vector<std::int64_t> over{600, 600};
  const double total = context_bar_total(1000, over);
  EXPECT_EQ(total, 1200);
  const auto fractions = context_bar_fractions(over, total);
  EXPECT_LE(fractions[0] + fractions[1], 1.0 + 1e-6);
  EXPECT_NEAR(fractions[0], 0.5, 1e-6);

  const std::vector<std::int64_t> zeros{0, 0, 0};
  // All-zero parts with a zero snapshot total give a total of 1, so the fractions divide by 1 and
  // come out 0 rather than dividing by zero.
  EXPECT_EQ(context_bar_total(0, zeros), 1);
  for (double f : context_bar_fractions(zeros, context_bar_total(0, zeros))) EXPECT_EQ(f, 0);

  const std::vector<std::int64_t> under{250, 250};
  EXPECT_EQ(context_bar_total(2000, under), 2000);
  EXPECT_NEAR(context_bar_fractions(under, 2000)[1], 0.125, 1e-6);
}

TEST(FirstTexts, AtMostN) {
  const std::vector<std::string> texts{"a", "b", "c"};
  EXPECT_EQ(first_texts(texts, 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(first_texts(texts, 5), texts);
  EXPECT_TRUE(first_texts(texts, 0).empty());
  EXPECT_TRUE(first_texts(texts, -1).empty());
  EXPECT_TRUE(first_texts({}, 3).empty());
}

}  // namespace
}  // namespace lumivore::controls
