// What both kinds of index connection share when they open: the user's
// flags and marks from analyses.db, seen read-only under the name `user`.
#pragma once

#include <filesystem>
#include <string>

#include "base/sqlite.h"

namespace lumivore_core::index {

// The path's text as stored and shown, invalid bytes replaced.
std::string path_text(const std::filesystem::path& path);

// Attaches analyses.db beside `index_path` read-only as `user` when it
// exists and holds the two tables; otherwise empty temporary tables of the
// same names stand in. Never fails, never creates or migrates the store.
void attach_analyses(sqlite::Connection& conn, const std::filesystem::path& index_path);

}  // namespace lumivore_core::index
