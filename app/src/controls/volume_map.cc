/*
 * Copies entries into the map until the end key, later keys overwriting earlier ones, and records
 * the spread of the values; both inputs are emptied afterwards.
 */
#include "controls/volume_map.h"

#include <algorithm>
#include <utility>

namespace lumivore::controls {

VolumeMap volume_map_from_entries(std::vector<VolumeEntry>&& entries, std::vector<float>&& values) {
  VolumeMap map;
  map.series.reserve(32);
  for (VolumeEntry& entry : entries) {
    if (entry.key == kVolumeEndKey) break;
    map.series.insert_or_assign(entry.key, std::move(entry.values));
  }
  if (!values.empty()) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    map.spread = *hi - *lo;
  }
  entries.clear();
  values.clear();
  return map;
}

}  // namespace lumivore::controls
