// Opening one of our own databases (index, analyses, archive) for writing.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::sqlite_rw {

// Creates the path's missing parent directories (0700) and the file (0600;
// its -wal and -shm follow), then opens it read-write, with URI names
// allowed and without SQLite's per-connection mutex: the caller keeps the
// connection to one thread at a time. The caller runs its own pragmas.
Result<sqlite::Connection> open(const std::filesystem::path& path);

}  // namespace lumivore_core::sqlite_rw
