// Discovery helper for agents that keep logs at a fixed depth below a root.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace lumivore_core::adapters {

// The regular files exactly `level` levels below `root` (its entries are
// level 1), in listing order. Links below the root are not followed;
// unreadable entries and a missing root give nothing.
std::vector<std::filesystem::path> files_at_level(const std::filesystem::path& root, std::size_t level);

}  // namespace lumivore_core::adapters
