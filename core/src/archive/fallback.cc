#include "archive/fallback.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "archive/archive.h"
#include "db_path.h"
#include "sqlite.h"
#include "utf8.h"

namespace lumivore_core::archive {
namespace {

struct RegisteredPath {
  std::once_flag once;
  std::atomic<bool> set{false};
  std::filesystem::path path;
};

RegisteredPath& registered() {
  static RegisteredPath r;
  return r;
}

std::int64_t clamp_i64(std::uint64_t v) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

void register_path(const std::filesystem::path& path) {
  RegisteredPath& r = registered();
  std::call_once(r.once, [&] {
    r.path = path;
    r.set.store(true, std::memory_order_release);
  });
}

std::filesystem::path location() {
  RegisteredPath& r = registered();
  if (r.set.load(std::memory_order_acquire)) return r.path;
  return db::sibling(db::default_path(), "archive.db");
}

FallbackOutcome fallback_lines(const std::filesystem::path& path, std::uint64_t start,
                               adapters::LineCallback callback) {
  Result<Archive> archive = Archive::open_ro(location());
  if (!archive) return NotArchived{start};
  const std::string key = utf8::lossy(path.native());
  Result<std::optional<std::int64_t>> archived_to = archive->archived_to(key);
  if (!archived_to || !*archived_to) return NotArchived{start};

  auto chunks =
      archive->conn().prepare("SELECT start, data, lens FROM chunks WHERE path = ?1 AND end > ?2 ORDER BY start");
  if (!chunks) return std::move(chunks).error();
  chunks->bind_all(key, clamp_i64(start));
  Decompressor z;
  for (;;) {
    auto row = chunks->step();
    if (!row) return std::move(row).error();
    if (!*row) break;
    if (sqlite3_column_type(chunks->raw(), 0) != SQLITE_INTEGER) return Error("archived chunk: start is not an integer");
    Result<std::string_view> lines = z.run(chunks->blob(1));
    if (!lines) return std::move(lines).error().context("decompress archived chunk");
    for_each_stored_line(*lines, chunks->blob(2), static_cast<std::uint64_t>(chunks->i64(0)),
                         [&](std::string_view line, std::uint64_t offset) {
                           if (offset >= start) callback(line, offset);
                         });
  }
  return Archived{std::max(start, static_cast<std::uint64_t>(std::max<std::int64_t>(**archived_to, 0)))};
}

}  // namespace lumivore_core::archive
