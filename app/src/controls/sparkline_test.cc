#include "controls/sparkline.h"

#include <gtest/gtest.h>

namespace lumivore::controls {
namespace {

const QRectF kBounds(10, 20, 287, 40);

TEST(Sparkline, Points) {
  EXPECT_TRUE(sparkline_points(std::vector<double>{5}, 288, kBounds).empty());
  EXPECT_TRUE(sparkline_points(std::vector<double>{5, 6}, 1, kBounds).empty());
  // Zeros: a flat line 1.5 px above the bottom, the max held at 1.
  const auto flat = sparkline_points(std::vector<double>{0, 0, 0}, 288, kBounds);
  ASSERT_EQ(flat.size(), 3u);
  for (const QPointF& p : flat) EXPECT_DOUBLE_EQ(p.y(), 20 + 40 - 1.5);
  // Running totals, on 288 slots whatever the length.
  const auto rising = sparkline_points(std::vector<double>{1, 1, 2, 9}, 3, kBounds);
  ASSERT_EQ(rising.size(), 3u);
  EXPECT_DOUBLE_EQ(rising[2].x(), 12);
  EXPECT_DOUBLE_EQ(rising[0].y(), 20 + 40 - 1.5 - 37 * 0.25);
  EXPECT_DOUBLE_EQ(rising[2].y(), 20 + 1.5);
}

}  // namespace
}  // namespace lumivore::controls
