#include "controls/list_builders.h"

#include <gtest/gtest.h>

namespace lumivore::controls {
namespace {

using lumivore_core::model::Agent;

TEST(IntegerLabels, HalfOpenRange) {
  EXPECT_EQ(integer_labels(-1, 2), (std::vector<QString>{"-1", "0", "1"}));
  EXPECT_TRUE(integer_labels(3, 3).empty());
  EXPECT_TRUE(integer_labels(4, 2).empty());
}

TEST(MonotoneSmooth, Cases) {
  struct Case {
    std::vector<double> values;
    unsigned n;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{0, 10, 10}, 4, {0, 2.96875, 6.25, 8.90625, 10, 10, 10, 10, 10}},
      {{7}, 4, {7}},
      {{1, 5, 2}, 1, {1, 5, 2}},
      {{}, 4, {}},
      {{2, 2}, 2, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    const auto out = monotone_smooth(c.values, c.n);
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << i;
  }
}

TEST(MonotoneSmooth, NeverOvershootsASteepRise) {
  const std::vector<double> values{0, 1, 100, 100, 0};
  const auto out = monotone_smooth(values, 8);
  ASSERT_EQ(out.size(), 33u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_GE(out[i], -1e-9) << i;
    EXPECT_LE(out[i], 100 + 1e-9) << i;
  }
  for (std::size_t k = 0; k < values.size(); ++k) EXPECT_DOUBLE_EQ(out[8 * k], values[k]);
}

TEST(SeriesDeltas, NeighbourDifferences) {
  EXPECT_EQ(series_deltas(std::vector<double>{1, 3, 2}), (std::vector<double>{2, -1}));
  EXPECT_TRUE(series_deltas(std::vector<double>{1}).empty());
}

TEST(SeriesForDrawing, OneFlagForTheWholeList) {
  const std::vector<std::vector<double>> series{{0, 10, 10}, {5}};
  const auto kept = series_for_drawing(series, true);
  EXPECT_EQ(kept, series);
  const auto smoothed = series_for_drawing(series, false);
  ASSERT_EQ(smoothed.size(), 2u);
  EXPECT_EQ(smoothed[0].size(), 9u);
  EXPECT_EQ(smoothed[1], (std::vector<double>{5}));
}

TEST(SeriesByAgent, MissingAgentIsADayOfZeros) {
  const AgentSeries map{{Agent::Codex, {1, 2, 3}}};
  const Agent agents[] = {Agent::Codex, Agent::Claude};
  const auto out = series_by_agent(agents, map);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(out[1], std::vector<double>(288, 0.0));
}

TEST(ModelItems, NamesInOrder) {
  lumivore_core::engine::AgentOption option;
  option.models = {{"opus", 900}, {"sonnet", 20}};
  EXPECT_EQ(model_items(option), (std::vector<QString>{"opus", "sonnet"}));
}

}  // namespace
}  // namespace lumivore::controls
