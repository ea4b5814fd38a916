#include "index/reader.h"

#include "index/attach.h"

namespace lumivore_core::index {

Result<Reader> Reader::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn,
         sqlite::Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000; PRAGMA cache_size=-4000;"));
  attach_analyses(conn, path);
  return Reader(std::move(conn));
}

Result<sqlite::Connection*> Reader::conn() {
  LV_CHECK(views_.sync(conn_));
  return &conn_;
}

void Reader::shrink() {
  if (auto c = conn()) (void)(*c)->exec("PRAGMA shrink_memory;");
}

}  // namespace lumivore_core::index
