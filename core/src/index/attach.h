// What both kinds of index connection share when they open: the user's
// flags and marks from analyses.db, seen read-only under the name `user`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/sqlite.h"

namespace lumivore_core::index {

// The path's text as stored and shown, invalid bytes replaced.
std::string path_text(const std::filesystem::path& path);

// analyses.db beside the index, attached read-only as `user` when it exists
// and holds the two tables; until then empty temporary tables of the same
// names stand in. Never fails, never creates or migrates the store.
class AnalysesAttachment {
 public:
  // Attaches the store when it can and has not yet: a store that appears,
  // or gains its tables, after the connection opened is attached at the
  // next call.
  void sync(sqlite::Connection& conn, const std::filesystem::path& index_path);

 private:
  bool attached_ = false;
  // The store's files (size and time) when an attach was last tried.
  std::optional<std::string> tried_;
};

}  // namespace lumivore_core::index
