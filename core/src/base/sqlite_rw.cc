#include "base/sqlite_rw.h"

#include "base/private_files.h"

namespace lumivore_core::sqlite_rw {

Result<sqlite::Connection> open(const std::filesystem::path& path) {
  LV_CHECK(private_files::create_dir(path.parent_path()));
  private_files::create_file(path);
  return sqlite::Connection::open(
      path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

}  // namespace lumivore_core::sqlite_rw
