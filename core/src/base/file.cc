/*
 * Reads a whole file in binary mode, so bytes such as NUL and CR come back unchanged.
 */
#include "base/file.h"

#include <fstream>
#include <sstream>

namespace lumivore_core::file {

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file still gives an empty string here.
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

}  // namespace lumivore_core::file
