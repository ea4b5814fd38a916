/*
 * Resolves where the index database file lives, preferring env_path("DB") over the data directory,
 * and derives the paths of the other database files kept beside it.
 */
#include "index/path.h"

#include "base/env.h"
#include "base/paths.h"

namespace lumivore_core::index {

std::filesystem::path default_path() {
  if (auto v = env_path("DB")) return *v;
  return paths::data_dir() / "index.db";
}

std::filesystem::path sibling(const std::filesystem::path& index_path, std::string_view file_name) {
  std::filesystem::path p = index_path;
  // replace_filename keeps the directory and swaps only the last component, so "/d/index.db" with
  // "archive.db" gives "/d/archive.db".
  p.replace_filename(file_name);
  return p;
}

}  // namespace lumivore_core::index
