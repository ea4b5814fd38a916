// Carrying the transcript's set of row indices over a rebuild that replaced
// the row at `toggled` by the rows its block now gives.
#pragma once

#include <cstddef>
#include <set>

namespace lumivore::shell {

// Indices up to `toggled` stay; later ones move by new_count − old_count.
// When rows were lost, the indices of the vanished rows are dropped rather
// than left naming another row.
std::set<std::size_t> shift_row_indices(const std::set<std::size_t>& indices, std::size_t toggled,
                                        std::size_t old_count, std::size_t new_count);

}  // namespace lumivore::shell
