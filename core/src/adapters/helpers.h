#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivore_core::adapters {

// The first line of the trimmed text (a CR before the LF dropped), clipped
// to n characters.
std::string first_line(std::string_view text, std::size_t n);

}  // namespace lumivore_core::adapters
