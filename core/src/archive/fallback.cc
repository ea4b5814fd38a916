#include "archive/fallback.h"

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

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

struct FreeDctx {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// Decompresses one chunk's zstd frame into `out` (reused across chunks).
Result<void> decompress(ZSTD_DCtx* dctx, std::string_view frame, std::string& out) {
  out.clear();
  ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
  ZSTD_inBuffer in{frame.data(), frame.size(), 0};
  const std::size_t step = ZSTD_DStreamOutSize();
  std::size_t remaining = 1;
  while (in.pos < in.size || remaining != 0) {
    const std::size_t have = out.size();
    out.resize(have + step);
    ZSTD_outBuffer dst{out.data() + have, step, 0};
    remaining = ZSTD_decompressStream(dctx, &dst, &in);
    out.resize(have + dst.pos);
    if (ZSTD_isError(remaining)) return fail(std::string("decompress archived chunk: ") + ZSTD_getErrorName(remaining));
    if (remaining != 0 && in.pos == in.size && dst.pos == 0) return fail("decompress archived chunk: truncated frame");
  }
  return {};
}

// Walks one chunk: `lens` holds each line's source length as unsigned
// LEB128; the stored lines are the decompressed data split after each line
// feed. Offsets come from the source lengths, since a stripped line is
// shorter in the archive than in the log.
void walk_chunk(std::uint64_t offset, std::string_view lines, std::string_view lens, std::uint64_t from,
                adapters::LineCallback callback) {
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < lens.size()) {
    std::uint64_t len = 0;
    unsigned shift = 0;
    bool complete = false;
    while (i < lens.size()) {
      const auto byte = static_cast<unsigned char>(lens[i++]);
      if (shift < 64) len |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      shift += 7;
      if ((byte & 0x80) == 0) {
        complete = true;
        break;
      }
    }
    if (!complete) return;  // lengths cut inside a value: the rest is ignored
    const std::size_t lf = lines.find('\n', at);
    const std::size_t stop = lf == std::string_view::npos ? lines.size() : lf + 1;
    if (offset >= from) callback(lines.substr(at, stop - at), offset);
    at = stop;
    offset += len;
  }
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
  auto conn = sqlite::Connection::open(location(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn) return NotArchived{start};
  conn->busy_timeout(5000);
  const std::string key = utf8::lossy(path.native());

  auto file = conn->prepare("SELECT archived_to FROM files WHERE path = ?1");
  if (!file) return NotArchived{start};
  file->bind(1, key);
  auto found = file->step();
  if (!found || !*found) return NotArchived{start};
  const std::int64_t archived_to = file->i64(0);

  auto chunks = conn->prepare("SELECT start, data, lens FROM chunks WHERE path = ?1 AND end > ?2 ORDER BY start");
  if (!chunks) return std::move(chunks).error();
  chunks->bind_all(key, clamp_i64(start));
  std::unique_ptr<ZSTD_DCtx, FreeDctx> dctx(ZSTD_createDCtx());
  if (!dctx) return Error("decompress archived chunk: out of memory");
  std::string lines;
  for (;;) {
    auto row = chunks->step();
    if (!row) return std::move(row).error();
    if (!*row) break;
    if (sqlite3_column_type(chunks->raw(), 0) != SQLITE_INTEGER) return Error("archived chunk: start is not an integer");
    if (auto ok = decompress(dctx.get(), chunks->blob(1), lines); !ok) return std::move(ok).error();
    walk_chunk(static_cast<std::uint64_t>(chunks->i64(0)), lines, chunks->blob(2), start, callback);
  }
  return Archived{std::max(start, static_cast<std::uint64_t>(std::max<std::int64_t>(archived_to, 0)))};
}

}  // namespace lumivore_core::archive
