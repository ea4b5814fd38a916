// The data directory holds every prompt and tool output in clear: what we
// create there is for the user alone, whatever the umask.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "base/error.h"

namespace lumivore_core::private_files {

// The mode of each file we create in the data directory.
inline constexpr mode_t kFileMode = 0600;

// Creates `dir` and its missing parents 0700, as the XDG base directories
// want them. A directory that exists keeps the mode its owner gave it.
Result<void> create_dir(const std::filesystem::path& dir);

// Creates `path` empty and 0600 when it does not exist, so that a library
// that creates files of its own (SQLite, whose -wal and -shm take the
// database's mode) finds it there; an existing file is left alone.
void create_file(const std::filesystem::path& path);

}  // namespace lumivore_core::private_files
