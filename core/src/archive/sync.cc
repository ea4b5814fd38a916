// The archive sync: the only writer of archive.db. It works on raw lines and
// never parses them. Each file's new lines, its chunks and its `files` row
// commit together, so an interrupted sync leaves every file either fully
// at its old offset or fully at its new one.
#include "archive/archive.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "adapters/adapter.h"
#include "index/agents_off.h"
#include "base/timefmt.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace lumivore_core::archive {
namespace {

// The buffer that receives a stripped line is given back after a line
// that grew it past this.
constexpr std::size_t kReleaseAbove = std::size_t{4} << 20;
constexpr std::size_t kLineBuffer = std::size_t{16} << 10;

constexpr std::string_view kInsertFile =
    "INSERT INTO files (path, agent, archived_to, mtime, first_ms, updated_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?5)\n"
    "             ON CONFLICT(path) DO NOTHING";
constexpr std::string_view kUpdateFile =
    "UPDATE files SET archived_to = ?2, mtime = ?3, gone = 0, updated_ms = ?4 WHERE path = ?1";
constexpr std::string_view kInsertChunk =
    "INSERT OR REPLACE INTO chunks (path, start, end, lines, data, lens) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view kDeleteChunks = "DELETE FROM chunks WHERE path = ?1";

// Sessions inside other applications' stores ("db#id") and anything but
// JSON Lines logs take no part.
bool archivable(const adapters::FileRef& file, std::string_view key) {
  return file.path.extension().native() == ".jsonl" && key.find('#') == std::string_view::npos;
}

std::int64_t to_i64(std::uint64_t v) {
  return v > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
}

// What a sync reuses from file to file: the compressor and decompressor
// contexts and the buffer of a stripped line.
struct Scratch {
  ChunkBuilder builder{0};
  Decompressor z;
  std::string stripped;
};

Result<void> insert_chunk(sqlite::Connection& conn, const std::string& key, ChunkBuilder& builder) {
  LV_TRY(const Chunk chunk, builder.finish());
  LV_TRY(sqlite::Statement st, conn.cached(kInsertChunk));
  st.bind_all(key, chunk.start, chunk.end, chunk.lines);
  st.bind_blob(5, chunk.data).bind_blob(6, chunk.lens);
  return st.run();
}

// What one file's archiving came to.
struct FileOutcome {
  bool committed = false;  // false: the log vanished before it could be read
  std::uint64_t read_bytes = 0;
};

// What happens to what the archive holds of a log archived again from its
// start.
enum class Restart {
  None,   // archived from `from` on
  Keep,   // an earlier content: kept as an earlier generation
  Drop,   // damaged chunks: the log itself holds their lines
};

// Moves the rows of `key` to its first free earlier path, in the caller's
// transaction. The new row keeps the first sight of the log.
Result<void> keep_earlier(sqlite::Connection& conn, const std::string& key, std::int64_t now) {
  std::string earlier;
  for (std::uint64_t n = 1;; ++n) {
    earlier = earlier_path(key, n);
    LV_TRY(sqlite::Statement q, conn.cached("SELECT count(*) FROM files WHERE path = ?1"));
    q.bind(1, earlier);
    LV_TRY(const bool row, q.step());
    if (row && q.i64(0) == 0) break;
  }
  LV_TRY(sqlite::Statement chunks, conn.cached("UPDATE chunks SET path = ?2 WHERE path = ?1"));
  chunks.bind_all(key, earlier);
  LV_CHECK(chunks.run());
  LV_TRY(sqlite::Statement file,
         conn.cached("INSERT INTO files (path, agent, archived_to, mtime, gone, first_ms, updated_ms) "
                     "SELECT ?2, agent, archived_to, mtime, 1, first_ms, ?3 FROM files WHERE path = ?1"));
  file.bind_all(key, earlier, now);
  LV_CHECK(file.run());
  LV_TRY(sqlite::Statement reset, conn.cached("UPDATE files SET archived_to = 0, updated_ms = ?2 WHERE path = ?1"));
  reset.bind_all(key, now);
  return reset.run();
}

// Archives one log's complete lines from `from` in one transaction: a
// failure rolls back everything of it, the old copy included, and is the
// error. A log gone since its discovery is not one.
Result<FileOutcome> archive_file(Archive& archive, const adapters::FileRef& file, const std::string& key,
                                 std::uint64_t from, Restart restart, std::int64_t now, Scratch& scratch) {
  sqlite::Connection& conn = archive.conn();
  LV_TRY(sqlite::Transaction tx, archive.begin());
  if (restart == Restart::Keep) LV_CHECK(keep_earlier(conn, key, now));
  if (restart == Restart::Drop) {
    LV_TRY(sqlite::Statement del, conn.cached(kDeleteChunks));
    del.bind(1, key);
    LV_CHECK(del.run());
  }
  {
    LV_TRY(sqlite::Statement ins, conn.cached(kInsertFile));
    ins.bind_all(key, file.agent.id(), to_i64(from), file.mtime, now);
    LV_CHECK(ins.run());
  }

  ChunkBuilder& builder = scratch.builder;
  std::string& stripped = scratch.stripped;
  builder.reset(from);
  std::uint64_t read_bytes = 0;
  std::optional<Error> failed;
  Result<adapters::LinesRead> read =
      adapters::read_file_lines(file.path, from, [&](std::string_view line, std::uint64_t offset) {
        stripped.clear();
        strip_blobs(line, stripped);
        if (Result<void> added = builder.append(stripped, line.size()); !added) failed = std::move(added).error();
        if (stripped.capacity() > kReleaseAbove) {
          stripped = std::string();
          stripped.reserve(kLineBuffer);
        }
        if (failed) return false;
        read_bytes += line.size();
        if (builder.full()) {
          if (Result<void> put = insert_chunk(conn, key, builder); !put) failed = std::move(put).error();
          builder.reset(offset + line.size());
        }
        return !failed;
      });
  if (!read) {
    if (read.error().root_cause() == os_error_text(ENOENT)) return FileOutcome{};
    return fail(std::move(read).error().context("read the log"));
  }
  if (failed) return fail(std::move(*failed));
  if (builder.lines() > 0) LV_CHECK(insert_chunk(conn, key, builder));

  LV_TRY(sqlite::Statement up, conn.cached(kUpdateFile));
  up.bind_all(key, to_i64(read->end), file.mtime, now);
  LV_CHECK(up.run());
  LV_CHECK(tx.commit());
  return FileOutcome{true, read_bytes};
}

// Whether the log still holds, just before the archived offset, the last
// line the archive took from it: a log replaced by another file (written
// elsewhere and renamed over it) may well be longer than the old one.
enum class Continuity { Same, Other, Damaged };

struct ContinuityCheck {
  Continuity continuity = Continuity::Same;
  std::optional<Error> damage;  // what is wrong with the last chunk
};

Result<ContinuityCheck> check_continuity(Archive& archive, const adapters::FileRef& file, const std::string& key,
                                         std::uint64_t archived_to, Scratch& scratch) {
  if (archived_to == 0) return ContinuityCheck{};
  LV_TRY(sqlite::Statement q,
         archive.conn().cached("SELECT start, data, lens FROM chunks WHERE path = ?1 ORDER BY start DESC LIMIT 1"));
  q.bind(1, key);
  LV_TRY(const bool row, q.step());
  const auto damaged = [](std::string why) {
    return ContinuityCheck{Continuity::Damaged, Error(std::move(why))};
  };
  if (!row) return damaged("no archived chunk ends at offset " + std::to_string(archived_to));
  const std::int64_t start = q.i64(0);
  Result<std::string_view> text = scratch.z.run(q.blob(1));
  if (!text) {
    return ContinuityCheck{Continuity::Damaged,
                           std::move(text).error().context("archived chunk at " + std::to_string(start))};
  }
  std::string_view last;
  std::uint64_t last_at = 0, end = static_cast<std::uint64_t>(std::max<std::int64_t>(start, 0));
  for_each_stored_line(*text, q.blob(2), end, [&](std::string_view line, std::uint64_t offset) {
    last = line;
    last_at = offset;
  });
  // The end of the last line is where the next chunk would start.
  {
    std::string_view lens = q.blob(2);
    while (const std::optional<std::uint64_t> length = get_varint(lens)) end += *length;
  }
  if (last.empty() || end != archived_to || last_at >= archived_to) {
    return damaged("archived chunk at " + std::to_string(start) + ": its lines do not end at the archived offset");
  }
  std::string source;
  Result<adapters::LinesRead> read =
      adapters::read_file_lines(file.path, last_at, [&](std::string_view line, std::uint64_t) {
        strip_blobs(line, source);
        return false;
      });
  if (!read) return fail(std::move(read).error().context("read the log"));
  if (read->end != archived_to || source != last) return ContinuityCheck{Continuity::Other, std::nullopt};
  return ContinuityCheck{};
}

struct OldChunk {
  std::int64_t start = 0;
  std::string data;
  std::string lens;
};

// Why a chunk cannot be re-packed: its lines and lengths do not fit.
Error bad_chunk(std::int64_t start, std::string_view why) {
  return Error(std::string(why)).context("archived chunk at " + std::to_string(start));
}

// The outcome of a re-pack that the stored chunks themselves prevented.
struct Repack {
  bool merged = false;
  std::optional<Error> corrupt;
};

// Re-packs a file's chunks into as few full ones as its text needs once it
// has kRepackChunks of them. A chunk that does not decompress, or whose
// lengths do not add up, leaves every chunk of the file as it was and is
// reported in `corrupt`; any other failure is the error.
Result<Repack> repack(Archive& archive, const std::string& key, Scratch& scratch) {
  sqlite::Connection& conn = archive.conn();
  {
    LV_TRY(sqlite::Statement count, conn.cached("SELECT count(*) FROM chunks WHERE path = ?1"));
    count.bind(1, key);
    LV_TRY(const bool row, count.step());
    if (!row || count.i64(0) < kRepackChunks) return Repack{};
  }
  std::vector<OldChunk> old;
  {
    LV_TRY(sqlite::Statement q, conn.cached("SELECT start, data, lens FROM chunks WHERE path = ?1 ORDER BY start"));
    q.bind(1, key);
    for (;;) {
      LV_TRY(const bool row, q.step());
      if (!row) break;
      if (sqlite3_column_type(q.raw(), 0) != SQLITE_INTEGER) return fail("archived chunk: start is not an integer");
      old.push_back(OldChunk{q.i64(0), std::string(q.blob(1)), std::string(q.blob(2))});
    }
  }
  LV_TRY(const std::optional<std::int64_t> archived_to, archive.archived_to(key));

  LV_TRY(sqlite::Transaction tx, archive.begin());
  {
    LV_TRY(sqlite::Statement del, conn.cached(kDeleteChunks));
    del.bind(1, key);
    LV_CHECK(del.run());
  }
  std::uint64_t pos = old.empty() ? 0 : static_cast<std::uint64_t>(std::max<std::int64_t>(old[0].start, 0));
  ChunkBuilder& builder = scratch.builder;
  builder.reset(pos);
  for (const OldChunk& c : old) {
    if (c.start < 0 || static_cast<std::uint64_t>(c.start) != pos) {
      return Repack{false, bad_chunk(c.start, "does not follow the chunk before it")};
    }
    Result<std::string_view> text = scratch.z.run(c.data);
    if (!text) return Repack{false, std::move(text).error().context("archived chunk at " + std::to_string(c.start))};
    std::string_view stored = *text;
    std::string_view lens = c.lens;
    while (!lens.empty()) {
      const std::optional<std::uint64_t> length = get_varint(lens);
      const std::size_t nl = stored.find('\n');
      if (!length || nl == std::string_view::npos) {
        return Repack{false, bad_chunk(c.start, "lengths do not match its lines")};
      }
      LV_CHECK(builder.append(stored.substr(0, nl + 1), *length));
      stored.remove_prefix(nl + 1);
      pos += *length;
      if (builder.full()) {
        LV_CHECK(insert_chunk(conn, key, builder));
        builder.reset(pos);
      }
    }
    if (!stored.empty()) return Repack{false, bad_chunk(c.start, "lengths do not match its lines")};
  }
  if (!archived_to || static_cast<std::uint64_t>(std::max<std::int64_t>(*archived_to, 0)) != pos) {
    return Repack{false, Error("the chunks do not end at the archived offset")};
  }
  if (builder.lines() > 0) LV_CHECK(insert_chunk(conn, key, builder));
  LV_CHECK(tx.commit());
  return Repack{true, std::nullopt};
}

// Rows that existed before this sync: a source that was neither discovered
// nor is on disk is gone; one that came back is not.
Result<std::uint64_t> mark_gone(Archive& archive, const std::unordered_map<std::string, std::int64_t>& before,
                                const std::unordered_set<std::string>& discovered, std::int64_t now) {
  LV_TRY(sqlite::Transaction tx, archive.begin());
  LV_TRY(sqlite::Statement up,
         archive.conn().prepare("UPDATE files SET gone = ?2, updated_ms = ?3 WHERE path = ?1 AND gone != ?2"));
  std::uint64_t newly_gone = 0;
  for (const auto& [path, archived_to] : before) {
    std::int64_t gone = 0;
    if (!discovered.contains(path)) {
      std::error_code ec;
      const std::filesystem::file_status st = std::filesystem::status(path, ec);
      gone = ec || !std::filesystem::exists(st) ? 1 : 0;
    }
    up.reset();
    up.bind_all(path, gone, now);
    LV_CHECK(up.run());
    if (gone == 1 && archive.conn().changes() > 0) ++newly_gone;
  }
  LV_CHECK(tx.commit());
  return newly_gone;
}

}  // namespace

Result<SyncStats> Archive::sync(std::span<const adapters::FileRef> files, const SyncProgress& progress) {
  SyncStats stats;
  struct Item {
    const adapters::FileRef* file;
    std::string key;
  };
  std::vector<Item> kept;
  for (const adapters::FileRef& f : files) {
    std::string key = utf8::lossy(f.path.native());
    if (archivable(f, key)) kept.push_back(Item{&f, std::move(key)});
  }
  stats.checked = kept.size();

  // path -> archived_to of every row before this sync.
  std::unordered_map<std::string, std::int64_t> before;
  {
    LV_TRY(sqlite::Statement q, conn_.prepare("SELECT path, archived_to, mtime FROM files"));
    for (;;) {
      LV_TRY(const bool row, q.step());
      if (!row) break;
      before.emplace(q.text(0), q.i64(1));
    }
  }
  const std::int64_t now = timefmt::now_ms();

  struct Work {
    const Item* item;
    std::uint64_t from;
    Restart restart;
  };
  const auto add_failure = [&stats](const std::string& file, Error error) {
    ++stats.failures_total;
    if (stats.failures.size() < kKeptSyncFailures) stats.failures.push_back({file, error.to_string()});
  };
  Scratch scratch;
  scratch.stripped.reserve(kLineBuffer);
  std::vector<Work> work;
  for (const Item& it : kept) {
    const auto row = before.find(it.key);
    if (row == before.end()) {
      work.push_back(Work{&it, 0, Restart::None});
      continue;
    }
    const auto archived_to = static_cast<std::uint64_t>(std::max<std::int64_t>(row->second, 0));
    // The modification time is not compared: size alone decides.
    if (it.file->size == archived_to) continue;
    // Shorter, or another file: what the archive holds is an earlier content.
    if (it.file->size < archived_to) {
      work.push_back(Work{&it, 0, Restart::Keep});
      continue;
    }
    Result<ContinuityCheck> check = check_continuity(*this, *it.file, it.key, archived_to, scratch);
    if (!check) {
      add_failure(it.key, std::move(check).error());
      continue;
    }
    switch (check->continuity) {
      case Continuity::Same:
        work.push_back(Work{&it, archived_to, Restart::None});
        break;
      case Continuity::Other:
        work.push_back(Work{&it, 0, Restart::Keep});
        break;
      case Continuity::Damaged:
        add_failure(it.key, std::move(*check->damage).context("damaged, archived again from the log"));
        work.push_back(Work{&it, 0, Restart::Drop});
        break;
    }
  }

  const std::uint64_t n = work.size();
  for (std::uint64_t i = 0; i < n; ++i) {
    if (progress) progress(i, n);
    const Work& w = work[i];
    const std::string& key = w.item->key;
    // A failure is this file's alone: it keeps its old copy for the next
    // sync, and the others still sync.
    Result<FileOutcome> done = archive_file(*this, *w.item->file, key, w.from, w.restart, now, scratch);
    if (!done) {
      add_failure(key, std::move(done).error());
      continue;
    }
    if (!done->committed) continue;
    if (done->read_bytes > 0) ++stats.archived;
    stats.read_bytes += done->read_bytes;
    Result<Repack> packed = repack(*this, key, scratch);
    if (!packed) {
      add_failure(key, std::move(packed).error().context("re-pack"));
      continue;
    }
    if (packed->merged) ++stats.merged;
    if (!packed->corrupt) continue;
    // Reported once: the log still holds the damaged chunk's lines, so the
    // file is archived again from it.
    add_failure(key, std::move(*packed->corrupt).context("damaged, archived again from the log"));
    Result<FileOutcome> again = archive_file(*this, *w.item->file, key, 0, Restart::Drop, now, scratch);
    if (!again) add_failure(key, std::move(again).error());
  }
  if (progress) progress(n, n);

  std::unordered_set<std::string> discovered;
  for (const Item& it : kept) discovered.insert(it.key);
  LV_TRY(stats.newly_gone, mark_gone(*this, before, discovered, now));
  return stats;
}

Result<SyncStats> sync_all(const std::filesystem::path& path, const SyncProgress& progress) {
  std::vector<adapters::FileRef> files;
  for (const auto& adapter : adapters::adapters()) {
    if (index::is_off(adapter->agent())) continue;
    for (adapters::FileRef& f : adapter->discover()) files.push_back(std::move(f));
  }
  LV_TRY(Archive archive, Archive::open(path));
  return archive.sync(files, progress);
}

}  // namespace lumivore_core::archive
