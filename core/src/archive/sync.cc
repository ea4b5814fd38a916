// The archive sync: the only writer of archive.db. It works on raw lines and
// never parses them. Each file's new lines, its chunks and its `files` row
// commit together, so an interrupted sync leaves every file either fully
// at its old offset or fully at its new one.
#include "archive/archive.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "adapters/adapter.h"
#include "index/agents_off.h"
#include "base/timefmt.h"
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
  bool committed = false;  // false: the file failed and was rolled back
  std::uint64_t read_bytes = 0;
};

// A failure that concerns this file alone rolls it back and is dropped;
// only the DELETE of a shrunk file's chunks ends the whole sync.
Result<FileOutcome> archive_file(Archive& archive, const adapters::FileRef& file, const std::string& key,
                              std::uint64_t from, bool shrunk, std::int64_t now, Scratch& scratch) {
  sqlite::Connection& conn = archive.conn();
  Result<sqlite::Transaction> tx = archive.begin();
  if (!tx) return FileOutcome{};
  // Inside the file's transaction: if the new copy fails part-way, the old
  // one is kept.
  if (shrunk) {
    LV_TRY(sqlite::Statement del, conn.cached(kDeleteChunks));
    del.bind(1, key);
    LV_CHECK(del.run());
  }
  {
    Result<sqlite::Statement> ins = conn.cached(kInsertFile);
    if (!ins) return FileOutcome{};
    ins->bind_all(key, file.agent.id(), to_i64(from), file.mtime, now);
    if (!ins->run()) return FileOutcome{};
  }

  ChunkBuilder& builder = scratch.builder;
  std::string& stripped = scratch.stripped;
  builder.reset(from);
  std::uint64_t read_bytes = 0;
  bool failed = false;
  Result<adapters::LinesRead> read =
      adapters::read_file_lines(file.path, from, [&](std::string_view line, std::uint64_t offset) {
        stripped.clear();
        strip_blobs(line, stripped);
        failed = !builder.append(stripped, line.size());
        if (stripped.capacity() > kReleaseAbove) {
          stripped = std::string();
          stripped.reserve(kLineBuffer);
        }
        if (failed) return false;
        read_bytes += line.size();
        if (builder.full()) {
          failed = !insert_chunk(conn, key, builder);
          builder.reset(offset + line.size());
        }
        return !failed;
      });
  if (!read || failed) return FileOutcome{};
  if (builder.lines() > 0 && !insert_chunk(conn, key, builder)) return FileOutcome{};

  Result<sqlite::Statement> up = conn.cached(kUpdateFile);
  if (!up) return FileOutcome{};
  up->bind_all(key, to_i64(read->end), file.mtime, now);
  if (!up->run() || !tx->commit()) return FileOutcome{};
  return FileOutcome{true, read_bytes};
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
    bool shrunk;
  };
  std::vector<Work> work;
  for (const Item& it : kept) {
    const auto row = before.find(it.key);
    if (row == before.end()) {
      work.push_back(Work{&it, 0, false});
      continue;
    }
    const auto archived_to = static_cast<std::uint64_t>(std::max<std::int64_t>(row->second, 0));
    // The modification time is not compared: size alone decides.
    if (it.file->size == archived_to) continue;
    if (it.file->size > archived_to) work.push_back(Work{&it, archived_to, false});
    else work.push_back(Work{&it, 0, true});  // shrunk or replaced
  }

  std::optional<Error> corrupt;
  Scratch scratch;
  scratch.stripped.reserve(kLineBuffer);
  const std::uint64_t n = work.size();
  for (std::uint64_t i = 0; i < n; ++i) {
    if (progress) progress(i, n);
    const Work& w = work[i];
    LV_TRY(const FileOutcome done, archive_file(*this, *w.item->file, w.item->key, w.from, w.shrunk, now, scratch));
    if (!done.committed) continue;
    if (done.read_bytes > 0) ++stats.archived;
    stats.read_bytes += done.read_bytes;
    LV_TRY(Repack packed, repack(*this, w.item->key, scratch));
    if (packed.merged) ++stats.merged;
    // One damaged file must not keep the others from their sync; it is
    // reported once everything else is done.
    if (packed.corrupt && !corrupt) corrupt = std::move(*packed.corrupt).context("re-pack " + w.item->key);
  }
  if (progress) progress(n, n);

  std::unordered_set<std::string> discovered;
  for (const Item& it : kept) discovered.insert(it.key);
  LV_TRY(stats.newly_gone, mark_gone(*this, before, discovered, now));
  if (corrupt) return fail(std::move(*corrupt));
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
