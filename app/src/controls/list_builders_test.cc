/*
 * Checks monotone_smooth against hand-worked values and its edge cases, checks that it stays in
 * range on a steep rise, and checks series_deltas on short input.
 */
#include "controls/list_builders.h"

#include <gtest/gtest.h>

namespace lumivore::controls {
namespace {

TEST(MonotoneSmooth, Cases) {
  struct Case {
    std::vector<double> values;
    unsigned n;
    std::vector<double> expected;
  };
  // {0, 10, 10} with n = 4 gives 4 * 2 + 1 = 9 values. The first interval has tangents 10 and 0,
  // so t = 0.25 gives 0.140625 * 10 + 0.15625 * 10 = 2.96875, and the flat second interval stays
  // at 10.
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
  // Four intervals of 8 points plus the last value give 33.
  ASSERT_EQ(out.size(), 33u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_GE(out[i], -1e-9) << i;
    EXPECT_LE(out[i], 100 + 1e-9) << i;
  }
  // Every eighth output is an input value, unchanged.
  for (std::size_t k = 0; k < values.size(); ++k) EXPECT_DOUBLE_EQ(out[8 * k], values[k]);
}

TEST(SeriesDeltas, NeighbourDifferences) {
  EXPECT_EQ(series_deltas(std::vector<double>{1, 3, 2}), (std::vector<double>{2, -1}));
  EXPECT_TRUE(series_deltas(std::vector<double>{1}).empty());
}

}  // namespace
}  // namespace lumivore::controls
