/*
 * Opens the index read-only and refuses any database whose user_version is not kSchemaVersion.
 * Every query then gets its connection through conn(), which first brings the analyses attachment
 * and the filtered views up to date.
 */
#include "index/reader.h"

#include "index/attach.h"
#include "index/damage.h"
#include "index/writer.h"

namespace lumivore_core::index {

Result<Reader> Reader::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn,
         sqlite::Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));
  // busy_timeout makes a query wait up to 5000 ms while the Writer holds a lock instead of failing
  // at once; a negative cache_size is in KiB, about 4 MB here.
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000; PRAGMA cache_size=-4000;"));
  // Another version's tables would fail the queries on a missing column;
  // the next scan rebuilds them.
  LV_TRY(const std::optional<std::int64_t> version, conn.query_i64("PRAGMA user_version"));
  // A missing user_version counts as 0, so a file without one is treated as another version.
  if (version.value_or(0) != kSchemaVersion) {
    LV_CHECK(check_ours(conn, path, version.value_or(0)));
    return fail(path_text(path) + " is not an index of this version of Lumivore (schema version " +
                std::to_string(version.value_or(0)) + "): run `lumivore-cli scan` to build it again");
  }
  Reader reader(std::move(conn), path);
  // Synced once at open so the attachment is present before the first query, and again on every
  // conn().
  reader.analyses_.sync(reader.conn_, reader.path_);
  return reader;
}

Result<sqlite::Connection*> Reader::conn() {
  analyses_.sync(conn_, path_);
  // A views failure stops the query here, so no query runs on unfiltered rows.
  LV_CHECK(views_.sync(conn_));
  return &conn_;
}

void Reader::shrink() {
  if (auto c = conn()) (void)(*c)->exec("PRAGMA shrink_memory;");
}

}  // namespace lumivore_core::index
