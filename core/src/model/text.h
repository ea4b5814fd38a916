// Text helpers for titles and previews.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumivore_core::model {

// The text when it has at most n characters, else its first n characters
// followed by "…".
std::string clip(std::string_view text, std::size_t n);

// The last normal component of a path ("/a/proj/" gives "proj"); empty for
// "..", the root or the empty path.
std::string project_name(const std::filesystem::path& path);
std::string project_name(std::string_view path);

}  // namespace lumivore_core::model
