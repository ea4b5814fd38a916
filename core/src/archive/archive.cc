/*
 * Keeps an SQLite archive of agent log files. The files table records how far each source has been
 * archived, its mtime and whether it vanished. The chunks table holds runs of lines as one zstd
 * frame plus a varint list of each line's source length. ChunkBuilder streams lines into a frame
 * while tracking the source offsets they cover; finish ends the frame into a Chunk, and reset
 * starts the next. Decompressor turns a frame back into text in a reused buffer, and paths with a
 * ~N suffix name earlier generations of a log.
 */
#include "archive/archive.h"

#include <zstd.h>

#include <charconv>
#include <cstdlib>

#include "index/path.h"
#include "index/migrate.h"
#include "base/sqlite_rw.h"

namespace lumivore_core::archive {

std::filesystem::path default_path() { return index::sibling(index::default_path(), "archive.db"); }

namespace {

constexpr std::string_view kSchemaV1 = R"(
CREATE TABLE files (
    path        TEXT PRIMARY KEY,
    agent       TEXT NOT NULL,
    archived_to INTEGER NOT NULL DEFAULT 0,  -- source offset archived so far
    mtime       INTEGER NOT NULL DEFAULT 0,  -- source mtime at the last sync
    gone        INTEGER NOT NULL DEFAULT 0,  -- source missing at the last sync
    first_ms    INTEGER NOT NULL DEFAULT 0,
    updated_ms  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_files_gone ON files(gone);
CREATE TABLE chunks (
    path  TEXT NOT NULL,
    start INTEGER NOT NULL,  -- source offset of the first line
    end   INTEGER NOT NULL,  -- source offset just past the last line
    lines INTEGER NOT NULL,
    data  BLOB NOT NULL,     -- zstd(stripped lines, each ending in \n)
    lens  BLOB NOT NULL,     -- varint source length of each line
    PRIMARY KEY (path, start)
) WITHOUT ROWID;
)";

constexpr std::string_view kSteps[] = {kSchemaV1};

}  // namespace

std::span<const std::string_view> schema_steps() { return kSteps; }

// For example, a.jsonl with generation 2 gives a.jsonl~2, which earlier_generation reads back as
// 2.
std::string earlier_path(std::string_view path, std::uint64_t generation) {
  return std::string(path) + "~" + std::to_string(generation);
}

std::optional<std::uint64_t> earlier_generation(std::string_view path) {
  // Only JSON Lines logs are archived, so a log's own path never ends so.
  const std::size_t tilde = path.rfind('~');
  // The text before the last tilde must end in .jsonl; any other path counts as a log's own.
  if (tilde == std::string_view::npos || !path.substr(0, tilde).ends_with(".jsonl")) return std::nullopt;
  const std::string_view digits = path.substr(tilde + 1);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Empty digits, other characters, trailing text, values beyond 64 bits and a leading zero all
  // give nullopt, so each generation has one spelling and a.jsonl~0 or a.jsonl~02 is treated as no
  // generation.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || digits[0] == '0') {
    return std::nullopt;
  }
  return n;
}

Result<Archive> Archive::open(const std::filesystem::path& path) {
  LV_TRY(sqlite::Connection conn, sqlite_rw::open(path));
  // Under WAL, synchronous=NORMAL syncs less often, at the cost of possibly losing the latest
  // commits on power loss.
  LV_CHECK(conn.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=5000;"));
  LV_CHECK(migrate::migrate(conn, schema_steps()));
  return Archive(std::move(conn));
}

Result<Archive> Archive::open_ro(const std::filesystem::path& path) {
  // Read-only without the create flag, so the file must already exist; no migration or journal
  // change is attempted.
  LV_TRY(sqlite::Connection conn, sqlite::Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX));
  LV_CHECK(conn.exec("PRAGMA busy_timeout=5000;"));
  return Archive(std::move(conn));
}

Result<ArchiveSize> Archive::size() {
  ArchiveSize out;
  {
    // count(*) always yields one row, and coalesce turns the NULL sums of an empty table into 0.
    LV_TRY(sqlite::Statement q, conn_.prepare("SELECT count(*), coalesce(sum(gone), 0), "
                                              "coalesce(sum(archived_to), 0) FROM files"));
    LV_TRY(bool row, q.step());
    if (row) {
      out.files = q.i64(0);
      out.gone = q.i64(1);
      out.logged_bytes = q.i64(2);
    }
  }
  // stored_bytes counts both the compressed data and the length lists of every chunk.
  LV_TRY(sqlite::Statement q, conn_.prepare("SELECT count(*), coalesce(sum(length(data) + length(lens)), 0) "
                                            "FROM chunks"));
  LV_TRY(bool row, q.step());
  if (row) {
    out.chunks = q.i64(0);
    out.stored_bytes = q.i64(1);
  }
  return out;
}

Result<std::vector<GoneFile>> Archive::gone_files() {
  LV_TRY(sqlite::Statement q,
         conn_.prepare("SELECT agent, path, archived_to, mtime FROM files WHERE gone = 1 AND archived_to > 0"));
  std::vector<GoneFile> out;
  for (;;) {
    LV_TRY(bool row, q.step());
    if (!row) break;
    const std::optional<model::Agent> agent = model::Agent::parse(q.view(0));
    if (!agent) continue;
    out.push_back(GoneFile{*agent, q.text(1), q.i64(2), q.i64(3)});
  }
  return out;
}

Result<std::optional<std::int64_t>> Archive::archived_to(std::string_view path) {
  LV_TRY(sqlite::Statement q, conn_.cached("SELECT archived_to FROM files WHERE path = ?1"));
  q.bind(1, path);
  LV_TRY(bool row, q.step());
  // No row means the path was never recorded, which callers can tell apart from a recorded offset
  // of 0.
  if (!row) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(q.i64(0));
}

Result<sqlite::Transaction> Archive::begin() { return sqlite::Transaction::begin(conn_, "BEGIN DEFERRED"); }

// ---- Chunk format ----

void put_varint(std::string& out, std::uint64_t value) {
  // Little-endian base 128: seven bits per byte, lowest group first, with the high bit set on
  // every byte but the last, so 300 becomes 0xAC 0x02.
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::optional<std::uint64_t> get_varint(std::string_view& in) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto byte = static_cast<unsigned char>(in[i]);
    const unsigned shift = static_cast<unsigned>(7 * i);
    // The tenth byte, at shift 63, may carry only one bit, so no encoding past 64 bits is accepted
    // and the read stops as a failure.
    if (shift >= 64 || (shift == 63 && (byte & 0x7F) > 1)) break;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      in.remove_prefix(i + 1);
      return value;
    }
  }
  in = {};
  // in was emptied just above, so a caller reading until in is empty stops after a truncated or
  // overlong value.
  return std::nullopt;
}

namespace {

// The compressor's output goes through a buffer of this size.
constexpr std::size_t kOutBuffer = 32 * 1024;
// zstd compression level applied to every chunk.
constexpr int kLevel = 5;

struct FreeCCtx {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct FreeDCtx {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

}  // namespace

struct ChunkBuilder::Compressor {
  std::unique_ptr<ZSTD_CCtx, FreeCCtx> ctx;
};

ChunkBuilder::ChunkBuilder(std::uint64_t start)
    : z_(std::make_unique<Compressor>()), start_(start), end_(start) {
  z_->ctx.reset(ZSTD_createCCtx());
  // Out of memory: nothing sensible can go on.
  if (!z_->ctx) std::abort();
  // Set once here; reset later keeps it because it resets only the session.
  ZSTD_CCtx_setParameter(z_->ctx.get(), ZSTD_c_compressionLevel, kLevel);
}

ChunkBuilder::~ChunkBuilder() = default;
ChunkBuilder::ChunkBuilder(ChunkBuilder&&) noexcept = default;
ChunkBuilder& ChunkBuilder::operator=(ChunkBuilder&&) noexcept = default;

Result<void> ChunkBuilder::compress(std::string_view bytes, bool end_frame) {
  char out[kOutBuffer];
  ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
  const ZSTD_EndDirective mode = end_frame ? ZSTD_e_end : ZSTD_e_continue;
  for (;;) {
    ZSTD_outBuffer o{out, sizeof out, 0};
    // In continue mode zstd may hold input back without output, so the loop ends once all input is
    // taken. In end mode it ends only when left is 0, when the frame is fully flushed into data_.
    const std::size_t left = ZSTD_compressStream2(z_->ctx.get(), &o, &in, mode);
    if (ZSTD_isError(left)) return fail(ZSTD_getErrorName(left));
    data_.append(out, o.pos);
    if (end_frame ? left == 0 : in.pos == in.size) return {};
  }
}

Result<void> ChunkBuilder::append(std::string_view stored, std::uint64_t source_length) {
  LV_CHECK(compress(stored, false));
  stored_bytes_ += stored.size();
  // Every stored line ends in a newline, added when absent, so the frame splits back into lines;
  // stored_bytes_ counts only the caller's bytes.
  if (stored.empty() || stored.back() != '\n') LV_CHECK(compress("\n", false));
  put_varint(lens_, source_length);
  // end_ moves by the source length, not the stored size, so end minus start is the sum of lens.
  // Source lines of 10 and 20 bytes from offset 100 give end 130.
  end_ += source_length;
  ++lines_;
  return {};
}

Result<Chunk> ChunkBuilder::finish() {
  // An empty input with the end directive flushes whatever zstd still holds and closes the frame
  // before data_ and lens_ are moved out; reset sets the next start.
  LV_CHECK(compress({}, true));
  Chunk c;
  c.start = start_;
  c.end = end_;
  c.lines = lines_;
  c.data = std::move(data_);
  c.lens = std::move(lens_);
  return c;
}

void ChunkBuilder::reset(std::uint64_t start) {
  // A session-only reset drops any unfinished frame but keeps the compression level.
  ZSTD_CCtx_reset(z_->ctx.get(), ZSTD_reset_session_only);
  data_.clear();
  lens_.clear();
  start_ = end_ = start;
  lines_ = stored_bytes_ = 0;
}

struct Decompressor::Context {
  std::unique_ptr<ZSTD_DCtx, FreeDCtx> ctx;
};

Decompressor::Decompressor() : z_(std::make_unique<Context>()) {
  z_->ctx.reset(ZSTD_createDCtx());
  if (!z_->ctx) std::abort();
}

Decompressor::~Decompressor() = default;
Decompressor::Decompressor(Decompressor&&) noexcept = default;
Decompressor& Decompressor::operator=(Decompressor&&) noexcept = default;

Result<std::string_view> Decompressor::run(std::string_view frame) {
  // The context and out_ are reused across calls, so the returned view points into out_ and lasts
  // only until the next run.
  ZSTD_DCtx_reset(z_->ctx.get(), ZSTD_reset_session_only);
  out_.clear();
  const unsigned long long known = ZSTD_getFrameContentSize(frame.data(), frame.size());
  // Reserves up front only when the header states a size of at most four chunk limits, which caps
  // what a header alone can make it allocate.
  if (known != ZSTD_CONTENTSIZE_UNKNOWN && known != ZSTD_CONTENTSIZE_ERROR && known <= kChunkLimit * 4) {
    out_.reserve(known);
  }
  ZSTD_inBuffer in{frame.data(), frame.size(), 0};
  char buf[kOutBuffer];
  for (;;) {
    ZSTD_outBuffer o{buf, sizeof buf, 0};
    const std::size_t left = ZSTD_decompressStream(z_->ctx.get(), &o, &in);
    if (ZSTD_isError(left)) return fail(ZSTD_getErrorName(left));
    out_.append(buf, o.pos);
    // left 0 marks a completed frame; remaining input means a further frame, whose output is
    // appended.
    if (left == 0) {
      if (in.pos == in.size) break;
      continue;  // another frame follows
    }
    // Everything flushed, input used up, and the frame still not complete.
    if (o.pos < o.size && in.pos == in.size) return fail("truncated zstd frame");
  }
  return std::string_view(out_);
}

// One-shot form that copies the output, since the view would not outlive the local Decompressor.
Result<std::string> decompress(std::string_view frame) {
  Decompressor z;
  LV_TRY(const std::string_view content, z.run(frame));
  return std::string(content);
}

}  // namespace lumivore_core::archive
