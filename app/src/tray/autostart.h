// Launch at login: a desktop entry in the user's autostart folder that
// starts the application for the tray alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore::autostart {

// Also the desktop entry's file name.
inline constexpr char kAppId[] = "lumivore";

// ${XDG_CONFIG_HOME:-$HOME/.config}/autostart/<app id>.desktop
std::filesystem::path entry_path();

// The executable quoted for an Exec line: in double quotes with `"`, `` ` ``,
// `$` and `\` escaped, then the string escapes, then `%` doubled.
std::string quote_exec(std::string_view executable);
std::string entry_content(std::string_view executable);

// This program, from /proc/self/exe, invalid UTF-8 replaced by U+FFFD.
lumivore_core::Result<std::string> current_executable();

// The CMake build tree a program runs from (the nearest folder above it
// that holds CMake's cache); none for an installed program.
std::optional<std::filesystem::path> build_tree_of(const std::filesystem::path& executable);

bool enabled();
// On writes the entry (creating its folder); off removes it when present.
// Errors carry the system's text and are never printed.
lumivore_core::Result<void> set_enabled(bool on, std::string_view executable);

}  // namespace lumivore::autostart
