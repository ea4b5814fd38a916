#include "base/sqlite_rw.h"

#include <system_error>

namespace lumivore_core::sqlite_rw {

Result<sqlite::Connection> open(const std::filesystem::path& path) {
  const std::filesystem::path dir = path.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail(Error(ec.message()).context("create directory " + dir.string()));
  }
  return sqlite::Connection::open(
      path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

}  // namespace lumivore_core::sqlite_rw
