// archive.db: a zstd-compressed copy of every complete line of the agents'
// JSON Lines logs, so sessions can be shown and re-indexed after an agent
// deleted or truncated its own log. It always sits beside index.db.
//
// Schema (user_version 1, one migration step):
//   files(path PK, agent, archived_to, mtime, gone, first_ms, updated_ms)
//     one row per archived source log; archived_to is the source offset just
//     past the last complete line archived.
//   chunks(path, start, end, lines, data, lens) WITHOUT ROWID, PK (path, start)
//     runs of consecutive lines of one source. The chunks of a path follow one
//     another without gaps from offset 0 up to its archived_to.
//
// Chunk format:
//   data := one zstd frame (level 5, no dictionary) of the stored lines in
//           source order, each ending in exactly one "\n". A stored line is
//           the source line with long blobs stripped, so it is never longer
//           than the source line and often shorter.
//   lens := one unsigned LEB128 number per line: the line's length in the
//           source, its "\n" included.
// Offsets are always computed from `lens` (start + the lengths before a
// line), never from the decompressed data, whose lengths differ wherever a
// blob was stripped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_ref.h"
#include "adapters/line_reader.h"
#include "model/agent.h"
#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::archive {

// archive.db beside the default index path (index::default_path).
std::filesystem::path default_path();

// The schema as migration steps; the list only ever grows.
std::span<const std::string_view> schema_steps();

// An archived file whose source log is gone.
struct GoneFile {
  model::Agent agent = model::Agent::Claude;
  std::string path;
  std::int64_t archived_to = 0;
  std::int64_t mtime = 0;

  friend bool operator==(const GoneFile&, const GoneFile&) = default;
};

struct ArchiveSize {
  std::int64_t files = 0;
  std::int64_t gone = 0;
  std::int64_t logged_bytes = 0;  // source bytes the archive covers
  std::int64_t chunks = 0;
  std::int64_t stored_bytes = 0;  // bytes of data and lens over all chunks

  friend bool operator==(const ArchiveSize&, const ArchiveSize&) = default;
};

// A log the sync could not archive, or damage it found in what the archive
// held of one.
struct SyncFailure {
  std::string file;    // the log's path text
  std::string reason;  // the error chain

  friend bool operator==(const SyncFailure&, const SyncFailure&) = default;
};

// A sync keeps this many failures; the rest are only counted.
inline constexpr std::size_t kKeptSyncFailures = 20;

// What one sync did.
struct SyncStats {
  std::uint64_t checked = 0;     // discovered files that take part, changed or not
  std::uint64_t archived = 0;    // files that gained at least one line
  std::uint64_t read_bytes = 0;  // source bytes of the lines archived
  std::uint64_t merged = 0;      // files whose chunks were re-packed
  std::uint64_t newly_gone = 0;  // rows newly marked gone
  // The first kKeptSyncFailures failures; failures_total counts them all.
  std::vector<SyncFailure> failures{};
  std::uint64_t failures_total = 0;

  friend bool operator==(const SyncStats&, const SyncStats&) = default;
};

// The lines archived from an earlier content of a log (one that got shorter
// or was replaced by another file) stay under the log's path with "~" and a
// number from 1 appended, marked gone: they read back like a vanished log.
std::string earlier_path(std::string_view path, std::uint64_t generation);
// The generation of such a path; none for any other.
std::optional<std::uint64_t> earlier_generation(std::string_view path);

// Called on the syncing thread with (files done, files to do).
using SyncProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// A file has its chunks re-packed once it has this many.
inline constexpr std::int64_t kRepackChunks = 25;

// One connection to archive.db. Used by one thread at a time; holders open
// their own and drop it when done (nothing is cached between openings).
class Archive {
 public:
  // Read-write: creates missing parent directories and the file, switches to
  // write-ahead logging and brings the schema up to date. A file written by a
  // newer build is refused.
  static Result<Archive> open(const std::filesystem::path& path);
  // Read-only on an existing file: creates nothing and migrates nothing, so a
  // missing file is an error.
  static Result<Archive> open_ro(const std::filesystem::path& path);

  Result<ArchiveSize> size();
  // Rows marked gone with something archived, in the order SQLite gives them;
  // a row whose agent id is unknown is left out.
  Result<std::vector<GoneFile>> gone_files();
  // None when the path has no row (not 0).
  Result<std::optional<std::int64_t>> archived_to(std::string_view path);

  // Copies into the archive every complete line that the JSON Lines logs
  // among `files` gained since the last sync, and marks archived logs whose
  // source is gone. Only the logs themselves are read; a file that fails is
  // reported in the stats and left at its old offset for the next sync. A
  // log that got shorter or was replaced keeps its old lines as an earlier
  // generation. See sync.cc.
  Result<SyncStats> sync(std::span<const adapters::FileRef> files, const SyncProgress& progress);

  // Every archived line of `path` whose source offset is at or after
  // `from`, in source order, as stored ("\n" included) with its source
  // offset. Lines delivered before an error stay delivered.
  Result<void> lines(std::string_view path, std::uint64_t from, adapters::LineCallback callback);
  // The stored line that starts exactly at `offset`; none when no chunk
  // covers it or no line starts there.
  Result<std::optional<std::string>> line_at(std::string_view path, std::uint64_t offset);

  // Transactions on the archive begin with "BEGIN DEFERRED".
  Result<sqlite::Transaction> begin();
  sqlite::Connection& conn() { return conn_; }

 private:
  explicit Archive(sqlite::Connection conn) : conn_(std::move(conn)) {}

  sqlite::Connection conn_;
};

// Syncs the logs of every adapter whose agent is switched on into the
// archive at `path` (created when missing).
Result<SyncStats> sync_all(const std::filesystem::path& path, const SyncProgress& progress);

// Appends `line` to `out` with each long base64 or data-URL string value
// (images, attachments) replaced by the quoted marker
// "[lumivore:omitted N bytes]", N the value's raw length. Lines shorter than
// 1,024 bytes are copied as they are.
void strip_blobs(std::string_view line, std::string& out);

// ---- Chunk format ----

// A chunk is closed once its stripped lines reach this many bytes.
inline constexpr std::size_t kChunkLimit = 16 * 1024 * 1024;

// Unsigned LEB128: low seven bits first, 0x80 on every byte but the last
// (300 is 0xAC 0x02).
void put_varint(std::string& out, std::uint64_t value);
// Reads one value from the front of `in` and consumes it; none (leaving `in`
// empty) when `in` ends inside a value or the value exceeds 64 bits.
std::optional<std::uint64_t> get_varint(std::string_view& in);

// A finished chunk, ready for the chunks table.
struct Chunk {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t lines = 0;
  std::string data;  // one zstd frame
  std::string lens;  // LEB128 source lengths
};

// Builds one chunk from consecutive source lines: a streaming level-5
// compressor whose output collects in memory.
class ChunkBuilder {
 public:
  // The first line added starts at source offset `start`.
  explicit ChunkBuilder(std::uint64_t start);
  ~ChunkBuilder();
  ChunkBuilder(ChunkBuilder&&) noexcept;
  ChunkBuilder& operator=(ChunkBuilder&&) noexcept;
  ChunkBuilder(const ChunkBuilder&) = delete;
  ChunkBuilder& operator=(const ChunkBuilder&) = delete;

  // Adds a line: `stored` is what the archive keeps (a "\n" is added when it
  // does not end with one), `source_length` its length in the source log.
  Result<void> append(std::string_view stored, std::uint64_t source_length);
  // Ends the frame. The builder is spent until it is reset.
  Result<Chunk> finish();
  // Starts a new chunk at `start`, dropping anything not finished; the
  // compressor is kept, so one builder can serve a whole sync.
  void reset(std::uint64_t start);

  std::uint64_t start() const { return start_; }
  std::uint64_t end() const { return end_; }
  std::uint64_t lines() const { return lines_; }
  // Bytes of stored lines written so far, a line feed added by `append`
  // not counted.
  std::uint64_t stored_bytes() const { return stored_bytes_; }
  bool full() const { return stored_bytes_ >= kChunkLimit; }

 private:
  struct Compressor;
  Result<void> compress(std::string_view bytes, bool end_frame);

  std::unique_ptr<Compressor> z_;
  std::string data_;
  std::string lens_;
  std::uint64_t start_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t stored_bytes_ = 0;
};

// Decompresses chunks one after another, reusing its context and buffer.
class Decompressor {
 public:
  Decompressor();
  ~Decompressor();
  Decompressor(Decompressor&&) noexcept;
  Decompressor& operator=(Decompressor&&) noexcept;
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // The content of a chunk's `data`; valid until the next call.
  Result<std::string_view> run(std::string_view frame);

 private:
  struct Context;
  std::unique_ptr<Context> z_;
  std::string out_;
};

// The content of one chunk's `data`.
Result<std::string> decompress(std::string_view frame);

// Walks a chunk's lines: for each length in `lens`, the next stored line (up
// to and including the next "\n", or the rest when none is left) with its
// source offset. Stops when `lens` is used up, also inside a value, and at a
// length that would carry the offset past 64 bits (a damaged chunk; the
// offsets stay in order).
template <class F>
void for_each_stored_line(std::string_view stored, std::string_view lens, std::uint64_t start, F&& on_line) {
  std::uint64_t offset = start;
  while (!lens.empty()) {
    const std::optional<std::uint64_t> length = get_varint(lens);
    if (!length || *length > std::numeric_limits<std::uint64_t>::max() - offset) break;
    const std::size_t nl = stored.find('\n');
    const std::size_t take = nl == std::string_view::npos ? stored.size() : nl + 1;
    on_line(stored.substr(0, take), offset);
    stored.remove_prefix(take);
    offset += *length;
  }
}

}  // namespace lumivore_core::archive
