/*
 * Moves a list's selection by a keyboard step, keeping it within the list.
 */
#include "views/step_selection.h"

#include <algorithm>

namespace lumivore::views {

std::optional<std::size_t> step_selection(std::optional<std::size_t> selected, std::size_t count, int delta) {
  if (count == 0) return std::nullopt;
  if (!selected || *selected >= count) return 0;
  // Working in signed long long lets a step of -1 from 0 become -1 and be clamped to 0, instead of
  // wrapping around as size_t would.
  const long long last = static_cast<long long>(count) - 1;
  const long long next = static_cast<long long>(*selected) + delta;
  return static_cast<std::size_t>(std::clamp(next, 0LL, last));
}

}  // namespace lumivore::views
