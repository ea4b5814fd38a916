// Where the index database lives; the archive and analyses databases always
// sit beside it.
#pragma once

#include <filesystem>
#include <string_view>

namespace lumivore_core::index {

// env_path("DB") unchanged, else <data dir>/index.db.
std::filesystem::path default_path();

// The sibling of the index file named `file_name` ("archive.db").
std::filesystem::path sibling(const std::filesystem::path& index_path, std::string_view file_name);

}  // namespace lumivore_core::index
