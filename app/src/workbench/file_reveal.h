// Showing a session's file in the file manager, and a project folder.
// Nothing runs through a shell.
#pragma once

#include <filesystem>
#include <string>

namespace lumivore::workbench {

// The file to show for a session's path: the path itself, or, for a
// session kept inside another program's store ("{store}#{id}", no such
// file), the store file before the last "#".
std::filesystem::path reveal_target(const std::string& file_path);

// Asks the desktop's file manager to show the file selected (the
// FileManager1 D-Bus interface); without one, opens its folder.
void reveal_in_file_manager(const std::filesystem::path& file);

// Opens an existing absolute directory; anything else is ignored.
bool open_directory(const std::string& path);

}  // namespace lumivore::workbench
