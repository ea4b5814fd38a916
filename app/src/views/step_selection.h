// Moving a list's selection one entry with the keyboard.
#pragma once

#include <cstddef>
#include <optional>

namespace lumivore::views {

// The position after a step of `delta` (+1 or -1) from `selected` in a list
// of `count` entries, clamped to the first and last entry. No selection, or
// one outside the list, takes the first entry. An empty list gives nothing
// (the selection stays as it is).
std::optional<std::size_t> step_selection(std::optional<std::size_t> selected, std::size_t count, int delta);

}  // namespace lumivore::views
