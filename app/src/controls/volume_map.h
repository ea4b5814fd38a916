// The series map the dashboard's volume chart builds while it lays out:
// each series' values by its one-byte key, and the spread of the chart's
// values.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lumivore::controls {

struct VolumeEntry {
  std::uint8_t key = 0;
  std::vector<double> values;
};

// Key 255 ends the entry list.
inline constexpr std::uint8_t kVolumeEndKey = 255;

struct VolumeMap {
  std::unordered_map<std::uint8_t, std::vector<double>> series;
  float spread = 0;
};

// A later entry replaces an earlier one with the same key; the walk stops
// at the first entry keyed 255. The spread is max − min of `values`, 0 when
// empty. Both lists are taken over.
VolumeMap volume_map_from_entries(std::vector<VolumeEntry>&& entries, std::vector<float>&& values);

}  // namespace lumivore::controls
