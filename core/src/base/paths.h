// Where the user's home is and where the system keeps its own files. Nothing
// is cached: each call sees the environment of that moment.
#pragma once

#include <filesystem>
#include <string>

namespace lumivore_core::paths {

// env_path("HOME"), then HOME, then USERPROFILE; the first one set and not empty
// wins. When none is, the passwd entry's home directory, so a program
// started without HOME (cron, a service) does not put its data below the
// working directory.
std::filesystem::path home();

// The data directory and why it is the one.
struct DataDir {
  std::filesystem::path path;
  std::string reason;  // one line for `lumivore-cli paths`
};

// env("DATA_DIR") as is; else $XDG_DATA_HOME/Lumivore (default
// ~/.local/share/Lumivore), except that an earlier
// ~/Library/Application Support/Lumivore stays in use while it is the only
// one that exists (the legacy directory beside it is moved there once when
// neither exists). Never creates the directory.
DataDir locate_data_dir();
std::filesystem::path data_dir();

}  // namespace lumivore_core::paths
