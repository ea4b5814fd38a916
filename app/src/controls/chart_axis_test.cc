/*
 * Checks nice_axis steps, counts and tops for sample tops, the labels and positions of compact and
 * percent ticks, which tick layers are drawn and which are labelled, and where a reference label
 * sits.
 */
#include "controls/chart_axis.h"

#include <gtest/gtest.h>

namespace lumivore::controls {
namespace {

std::vector<QString> labels(const std::vector<Tick>& ticks) {
  std::vector<QString> out;
  for (const Tick& tick : ticks) out.push_back(tick.label);
  return out;
}

TEST(NiceAxis, StepsCountsAndTops) {
  struct Case {
    double top;
    double step;
    int count;
  };
  // Traced through nice_axis: 5 starts at base 1 and needs 5 steps of 1 but only 3 of 2, so step 2
  // and count 3; 1,234,567 starts at base 100,000 and first fits at step 500,000 with 3 steps.
  const Case cases[] = {
      {200'000, 50'000, 4},  // a 200,000 window
      {1.02, 1, 2},          // an idle day: never a step below 1
      {1, 1, 1},             // a context peak of 0
      {3, 1, 3},
      {5, 2, 3},
      {1'234'567, 500'000, 3},
  };
  for (const Case& c : cases) {
    const NiceAxis axis = nice_axis(c.top);
    EXPECT_DOUBLE_EQ(axis.step, c.step) << c.top;
    EXPECT_EQ(axis.count, c.count) << c.top;
    EXPECT_DOUBLE_EQ(axis.top, c.step * c.count) << c.top;
  }
}

TEST(NiceAxis, IdleDayLabelsDoNotRepeat) {
  const NiceAxis axis = nice_axis(1.02);
  const auto ticks = compact_ticks(axis, axis.top);
  // With a step of 1, the top of 1.02 yields three distinct whole labels rather than repeated
  // ones.
  EXPECT_EQ(labels(ticks), (std::vector<QString>{"0", "1", "2"}));
  EXPECT_DOUBLE_EQ(ticks[0].position, 1.0);
  EXPECT_DOUBLE_EQ(ticks[2].position, 0.0);
}

TEST(PercentTicks, ValuesLabelsAndPositions) {
  const auto ticks = percent_ticks(39, 43, 4);
  EXPECT_EQ(labels(ticks), (std::vector<QString>{"39%", "40%", "41%", "42%", "43%"}));
  // 0.75 is a quarter of the way up from the bottom, where the tick for 40 belongs.
  EXPECT_DOUBLE_EQ(ticks[1].position, 0.75);
  EXPECT_TRUE(percent_ticks(10, 10, 3).empty());
  EXPECT_EQ(percent_text(12.5), "12.5%");
  // 12.04 formats as "12.0", whose ".0" is dropped.
  EXPECT_EQ(percent_text(12.04), "12%");
  EXPECT_EQ(percent_text(0), "0%");
}

TEST(TickLayers, BaselineRuleIsTheAxisAndUnlabelled) {
  const std::vector<Tick> ticks{{0, 1.0, "0"}, {5, 0.5, "5"}, {10, 0.0, "10"}};
  const TickLayers layers = tick_layers(ticks);
  ASSERT_EQ(layers.back.size(), 3u);
  EXPECT_EQ(layers.back[0].color, Tint::of(&theme::Palette::axis));
  EXPECT_EQ(layers.back[1].color, Tint::of(&theme::Palette::grid));
  ASSERT_EQ(layers.front.size(), 2u);
  EXPECT_EQ(layers.front[0].text, "5");
  // The label at 0.5 sits 16 px above its line and 2 px right of the plot's left edge.
  EXPECT_EQ(layers.front[0].offset, QPointF(2, -16));
  // The top label stays inside the plot, below its line.
  EXPECT_EQ(layers.front[1].offset, QPointF(2, 3));
  EXPECT_EQ(layers.front[1].color, Tint::of(&theme::Palette::text_muted));
}

TEST(ReferenceLabel, RightAlignedAtTheLineEnd) {
  const Layer label = reference_label(0.25, "窗口 20 万");
  EXPECT_EQ(label.kind, LayerKind::LabelRight);
  // x 1.0 is the plot's right end and y is the line's own position.
  EXPECT_EQ(label.at, QPointF(1.0, 0.25));
  EXPECT_EQ(label.offset, QPointF(-4, -16));
}

}  // namespace
}  // namespace lumivore::controls
