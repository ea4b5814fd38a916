// A private home for one fuzzing process: a fresh temporary directory that
// HOME, the data directory and every agent's home variable point into, so
// no target reads or writes the user's own files. Removed at exit.
#pragma once

#include <filesystem>

namespace lumivore_fuzz {

// Made on the first call; the same directory for the rest of the process.
const std::filesystem::path& fuzz_home();

}  // namespace lumivore_fuzz
