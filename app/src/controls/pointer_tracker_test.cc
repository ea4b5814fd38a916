#include "controls/pointer_tracker.h"

#include <gtest/gtest.h>

namespace lumivore::controls {
namespace {

TEST(PointerTracker, RepaintsOnlyWhenThePointChangesOrLeaves) {
  PointerTracker chart;
  EXPECT_TRUE(chart.move({10, 5}, true));
  EXPECT_FALSE(chart.move({10, 5}, true));  // the same point: nothing
  EXPECT_TRUE(chart.move({11, 5}, true));
  EXPECT_EQ(chart.point(), QPointF(11, 5));
  EXPECT_TRUE(chart.move({400, 5}, false));  // leaving clears once
  EXPECT_FALSE(chart.point().has_value());
  EXPECT_FALSE(chart.move({401, 5}, false));
  EXPECT_FALSE(chart.leave());
}

TEST(PointerTracker, MovingOntoANeighbourChart) {
  PointerTracker left, right;
  left.move({90, 10}, true);
  // The pointer crosses the shared edge: each chart sees the same movement.
  EXPECT_TRUE(left.move({101, 10}, false));
  EXPECT_TRUE(right.move({1, 10}, true));
  EXPECT_FALSE(left.point().has_value());
  EXPECT_EQ(right.point(), QPointF(1, 10));
}

}  // namespace
}  // namespace lumivore::controls
