// For each mark, the last position whose time is before it, in one pass over
// the times and a binary search per mark (times need not be sorted).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumivore_core::base {

// `time_of(i)` gives the time at position i of `count`. The suffix minimum is
// non-decreasing, and the last position j with suffix_min[j] < mark is also
// the last with time_of(j) < mark.
template <class TimeOf>
std::vector<std::optional<std::size_t>> last_before(std::size_t count, std::span<const std::int64_t> marks,
                                                    TimeOf time_of) {
  std::vector<std::optional<std::size_t>> out(marks.size());
  if (count == 0 || marks.empty()) return out;
  std::vector<std::int64_t> suffix_min(count);
  suffix_min[count - 1] = time_of(count - 1);
  for (std::size_t i = count - 1; i-- > 0;) suffix_min[i] = std::min(suffix_min[i + 1], time_of(i));
  for (std::size_t m = 0; m < marks.size(); ++m) {
    // The first position whose suffix holds no time before the mark.
    const auto end = std::lower_bound(suffix_min.begin(), suffix_min.end(), marks[m]);
    if (end != suffix_min.begin()) out[m] = static_cast<std::size_t>(end - suffix_min.begin() - 1);
  }
  return out;
}

}  // namespace lumivore_core::base
