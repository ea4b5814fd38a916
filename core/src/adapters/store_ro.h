// Read-only access to other applications' SQLite stores (OpenCode, Cursor).
// Their layouts change between versions, so readers test for tables and
// columns first and build their queries from what they find.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::adapters::store_ro {

// Opens `path` read-only, never creating it: a missing file is an error, and
// so is one holding a NUL byte. The path goes to SQLite as given; because URI
// names are allowed, one starting with "file:" is read as a URI. Statements
// wait up to 2 s for the owning application's locks. The connection has no
// SQLite mutex: one thread at a time, and no caller keeps it past one
// operation. The error is SQLite's own, without context.
Result<sqlite::Connection> open(const std::filesystem::path& path);

// The table's column names in column order; empty when it does not exist or
// anything fails. `table` is spliced into the statement unquoted, so callers
// pass only their own fixed names.
std::vector<std::string> columns(sqlite::Connection& conn, std::string_view table);

// True when a table (virtual ones included, views and indexes not) of exactly
// that name exists; false also when the lookup fails, so a store locked past
// the time-out looks like one without the table.
bool has_table(sqlite::Connection& conn, std::string_view table);

}  // namespace lumivore_core::adapters::store_ro
