// Damaged and foreign databases. A damaged index (pages SQLite cannot read, a file that
// is no database) otherwise shows as a bare "database disk image is
// malformed" in whatever query reads the bad page, or as partial results.
// The index is a cache: deleting it and scanning again rebuilds it from the
// logs and the archive.
#pragma once

#include <filesystem>
#include <optional>

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::index {

// Whether an error says a database file is damaged or is no database.
bool is_damage(const Error& error);

// PRAGMA quick_check on `conn`: none when it passes, else what it found.
std::optional<Error> quick_check(sqlite::Connection& conn);

// The error named after the damaged file among the index at `index_path`
// and its analyses and archive databases (each checked read-only), with
// what to do: the index is rebuilt by deleting it and scanning. An error
// that is no damage is returned as it is.
Error explain_damage(Error error, const std::filesystem::path& index_path);

// The context for a damaged index at `path`.
std::string damaged_index_text(const std::filesystem::path& path);

// Refuses another application's database (a mistaken LUMIVORE_DB): at
// version 0 a file is ours when it has no tables yet, or our meta and files
// tables (a rebuild cut short before the version was written).
Result<void> check_ours(sqlite::Connection& conn, const std::filesystem::path& path, std::int64_t version);

}  // namespace lumivore_core::index
