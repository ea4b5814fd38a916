/*
 * Carries a set of row indices over a rebuild that replaced the row at toggled, where the row
 * count changed from old_count to new_count.
 */
#include "workbench/row_shift.h"

namespace lumivore::shell {

std::set<std::size_t> shift_row_indices(const std::set<std::size_t>& indices, std::size_t toggled,
                                        std::size_t old_count, std::size_t new_count) {
  std::set<std::size_t> shifted;
  const bool grew = new_count >= old_count;
  const std::size_t moved = grew ? new_count - old_count : old_count - new_count;
  for (std::size_t i : indices) {
    if (i <= toggled) {
      // The indices arrive in ascending order and stay ascending, so inserting at end() is a
      // correct hint.
      shifted.insert(shifted.end(), i);
    } else if (grew) {
      shifted.insert(shifted.end(), i + moved);
    } else if (i - toggled > moved) {
      shifted.insert(shifted.end(), i - moved);
    }
  }
  return shifted;
}

}  // namespace lumivore::shell
