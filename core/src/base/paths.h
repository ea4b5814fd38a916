// Where the user's home is and where the system keeps its own files. Nothing
// is cached: each call sees the environment of that moment.
#pragma once

#include <filesystem>

namespace lumivore_core::paths {

// env("HOME"), then HOME, then USERPROFILE; the first one set wins, even when
// empty (giving the empty path). When none is set at all, the passwd entry's
// home directory, so a program started without HOME (cron, a service) does
// not put its data below the working directory.
std::filesystem::path home();

// env("DATA_DIR") as is; else <home>/Library/Application Support/Lumivore,
// moving the legacy directory there once when only that one exists. Never
// creates the directory.
std::filesystem::path data_dir();

}  // namespace lumivore_core::paths
