/*
 * Reads archived lines back and serves single lines, each reader opening its own read-only
 * archive. Archive::lines and line_at select the chunks that cover an offset, decompress them with
 * one reused Decompressor, and walk their lines by the source lengths in lens. fallback_lines
 * wraps lines with a check on archived_to; ArchivedLines turns its outcome into a line-source
 * result; LogOrArchive reads the log first and goes to the archive only on a not-found error.
 * read_line_at reads the log directly and asks the archive only when the log cannot be opened.
 */
#include "archive/fallback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "index/path.h"
#include "base/sqlite.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace lumivore_core::archive {
namespace {

// SQLite integers are signed, so an offset above INT64_MAX is bound as INT64_MAX. Such a request
// then finds no chunk, since no end can exceed it.
std::int64_t clamp_i64(std::uint64_t v) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

std::filesystem::path location() { return index::sibling(index::default_path(), "archive.db"); }

namespace {

constexpr std::size_t kReadBuffer = 8 * 1024;

// Walks the chunks a query returned (start, data, lens), handing each
// stored line and its source offset to `on_line`.
template <class F>
Result<void> walk_chunks(sqlite::Statement& chunks, F&& on_line) {
  // One context serves every row. The view from run is valid only until the next run, so each
  // chunk's lines are handed out before the next step.
  Decompressor z;
  for (;;) {
    LV_TRY(const bool row, chunks.step());
    if (!row) return {};
    // A start of any other type is reported as damage instead of being coerced to a number.
    if (sqlite3_column_type(chunks.raw(), 0) != SQLITE_INTEGER) return fail("archived chunk: start is not an integer");
    const std::int64_t start = chunks.i64(0);
    Result<std::string_view> lines = z.run(chunks.blob(1));
    if (!lines) return fail(std::move(lines).error().context("decompress archived chunk"));
    for_each_stored_line(*lines, chunks.blob(2), static_cast<std::uint64_t>(start), on_line);
  }
}

}  // namespace

Result<void> Archive::lines(std::string_view path, std::uint64_t from, adapters::LineCallback callback) {
  LV_TRY(sqlite::Statement chunks,
         conn_.prepare("SELECT start, data, lens FROM chunks WHERE path = ?1 AND end > ?2 ORDER BY start"));
  chunks.bind_all(path, clamp_i64(from));
  return walk_chunks(chunks, [&](std::string_view line, std::uint64_t offset) {
    // The first chunk may begin before `from`. For example, with from = 150 and lines at 100, 140
    // and 170, only 170 is delivered.
    if (offset >= from) callback(line, offset);
  });
}

Result<std::optional<std::string>> Archive::line_at(std::string_view path, std::uint64_t offset) {
  LV_TRY(sqlite::Statement chunks,
         conn_.prepare("SELECT start, data, lens FROM chunks WHERE path = ?1 AND start <= ?2 AND end > ?2"));
  chunks.bind_all(path, clamp_i64(offset));
  std::optional<std::string> found;
  LV_CHECK(walk_chunks(chunks, [&](std::string_view line, std::uint64_t at) {
    // Only the first line found at the exact offset is kept. An offset inside a line matches no
    // line start and gives none.
    if (at == offset && !found) found.emplace(line);
  }));
  return found;
}

std::optional<std::string> read_line_at(const std::filesystem::path& path, std::uint64_t offset) {
  // Any failure to open the log, not only a missing file, sends the lookup to the archive.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Result<Archive> archive = Archive::open_ro(location());
    if (!archive) return std::nullopt;
    // The archive is keyed by the path text made UTF-8 lossily, the same conversion fallback_lines
    // uses.
    Result<std::optional<std::string>> line = archive->line_at(utf8::lossy(path.native()), offset);
    if (!line) return std::nullopt;
    return std::move(*line);
  }
  // The archive is not asked once the log opens, even past its end.
  const UniqueFd file(fd);
  // pread takes an off_t, so a larger offset cannot be read at all.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
  std::string line;
  char buf[kReadBuffer];
  auto at = static_cast<off_t>(offset);
  for (;;) {
    ssize_t n;
    do {
      n = ::pread(file.get(), buf, sizeof buf, at);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    // End of file: a partial last line is returned as it was read.
    if (n == 0) break;
    const std::string_view block(buf, static_cast<std::size_t>(n));
    // A line longer than the buffer builds up across reads until a line feed appears.
    const std::size_t nl = block.find('\n');
    if (nl != std::string_view::npos) {
      line.append(block.substr(0, nl + 1));
      break;
    }
    line.append(block);
    at += n;
  }
  // The last line of a log may lack its line feed.
  if (line.empty()) return std::nullopt;
  return line;
}

FallbackOutcome fallback_lines(const std::filesystem::path& archive_path, const std::filesystem::path& path,
                               std::uint64_t start, adapters::LineCallback callback) {
  Result<Archive> archive = Archive::open_ro(archive_path);
  if (!archive) return NotArchived{start};
  const std::string key = utf8::lossy(path.native());
  Result<std::optional<std::int64_t>> archived_to = archive->archived_to(key);
  // A row with nothing archived counts the same as no row at all.
  if (!archived_to || !*archived_to) return NotArchived{start};
  Result<void> read = archive->lines(key, start, callback);
  if (!read) return std::move(read).error();
  // For example, with archived_to 300, a start of 0 ends at 300 while a start of 500 ends at 500.
  // A negative archived_to counts as 0.
  return Archived{std::max(start, static_cast<std::uint64_t>(std::max<std::int64_t>(**archived_to, 0)))};
}

Result<adapters::LinesRead> ArchivedLines::lines(const std::filesystem::path& path, std::uint64_t start,
                                                 adapters::LineCallback callback) const {
  FallbackOutcome outcome = fallback_lines(archive_, path, start, callback);
  if (auto* done = std::get_if<Archived>(&outcome)) return adapters::LinesRead{done->end, 0};
  if (auto* err = std::get_if<Error>(&outcome)) return fail(std::move(*err));
  // Not archived is reported with the same text as a missing file, so callers see the same error
  // as for an absent log.
  return fail(os_error_text(ENOENT));
}

Result<adapters::LinesRead> LogOrArchive::lines(const std::filesystem::path& path, std::uint64_t start,
                                                adapters::LineCallback callback) const {
  Result<adapters::LinesRead> read = adapters::for_each_line(path, start, callback);
  // Only an error whose root cause is the not-found text goes to the archive; any other error is
  // returned as it is.
  if (read || read.error().root_cause() != os_error_text(ENOENT)) return read;
  return archived_.lines(path, start, callback);
}

}  // namespace lumivore_core::archive
