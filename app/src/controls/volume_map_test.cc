/*
 * Checks the replace-and-stop walk and the spread.
 */
#include "controls/volume_map.h"

#include <gtest/gtest.h>

namespace lumivore::controls {
namespace {

TEST(VolumeMap, LaterKeysReplaceAndTheWalkStopsAtTheEndKey) {
  std::vector<VolumeEntry> entries{{1, {1, 2}}, {2, {3}}, {1, {9}}, {255, {7}}, {3, {4}}};
  // Key 1 appears twice, so {9} wins; the end key hides key 3; the spread is 4 − (−1) = 5.
  const VolumeMap map = volume_map_from_entries(std::move(entries), {2.5f, -1.0f, 4.0f});
  ASSERT_EQ(map.series.size(), 2u);
  EXPECT_EQ(map.series.at(1), (std::vector<double>{9}));
  EXPECT_EQ(map.series.at(2), (std::vector<double>{3}));
  EXPECT_FALSE(map.series.contains(3));
  EXPECT_FALSE(map.series.contains(255));
  EXPECT_FLOAT_EQ(map.spread, 5.0f);
}

TEST(VolumeMap, EmptyListsGiveNoSeriesAndNoSpread) {
  const VolumeMap map = volume_map_from_entries({}, {});
  EXPECT_TRUE(map.series.empty());
  EXPECT_EQ(map.spread, 0);
  // A single value is both the min and the max, so its spread is 0.
  EXPECT_EQ(volume_map_from_entries({}, {3.0f}).spread, 0);
}

}  // namespace
}  // namespace lumivore::controls
