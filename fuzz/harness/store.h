// Stand-ins for other applications' SQLite stores, refilled for every
// input, and the input's lines as "name<TAB>JSON" rows.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/sqlite.h"

namespace lumivore_fuzz {

// A store at `path` made with `schema`, its journal in memory and nothing
// synced: its contents matter only until the next input.
lumivore_core::sqlite::Connection open_store(const std::filesystem::path& path, std::string_view schema);

// Runs a statement of the harness's own; a failure traps.
void exec(lumivore_core::sqlite::Connection& conn, std::string_view sql);

// One line of the input: the text before its first tab (empty without one)
// and the rest.
struct NamedLine {
  std::string_view name;
  std::string_view text;
};
std::vector<NamedLine> named_lines(std::string_view input);

}  // namespace lumivore_fuzz
