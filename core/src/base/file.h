// Reading a small file whole (login files, configuration, side files of a
// log).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumivore_core::file {

// The whole file, or none when it cannot be opened or read.
std::optional<std::string> read_text(const std::filesystem::path& path);

}  // namespace lumivore_core::file
