#include "archive/archive.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include "testing/temp_env.h"

namespace lumivore_core::archive {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// name, type, notnull, default, pk position: one text per column.
std::vector<std::string> columns(sqlite::Connection& conn, const std::string& table) {
  auto q = conn.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
  EXPECT_TRUE(q);
  q->bind(1, table);
  std::vector<std::string> out;
  while (*q->step()) {
    // Builds text such as "start INTEGER NOT NULL PK2": the flag and the default are added only
    // when set, so a column with neither is just its name and type.
    out.push_back(q->text(0) + " " + q->text(1) + (q->i64(2) ? " NOT NULL" : "") +
                  (q->is_null(3) ? "" : " DEFAULT " + q->text(3)) + (q->i64(4) ? " PK" + q->text(4) : ""));
  }
  return out;
}

TEST(ArchiveTest, OpenCreatesDirectoryAndSchemaAtVersionOne) {
  TempDir dir;
  const auto path = dir / "a" / "b" / "archive.db";
  auto archive = Archive::open(path);
  ASSERT_TRUE(archive) << archive.error().to_string();
  auto& conn = archive->conn();
  EXPECT_EQ(*conn.query_i64("PRAGMA user_version"), 1);
  EXPECT_EQ(columns(conn, "files"),
            (std::vector<std::string>{"path TEXT PK1", "agent TEXT NOT NULL",
                                      "archived_to INTEGER NOT NULL DEFAULT 0", "mtime INTEGER NOT NULL DEFAULT 0",
                                      "gone INTEGER NOT NULL DEFAULT 0", "first_ms INTEGER NOT NULL DEFAULT 0",
                                      "updated_ms INTEGER NOT NULL DEFAULT 0"}));
  EXPECT_EQ(columns(conn, "chunks"),
            (std::vector<std::string>{"path TEXT NOT NULL PK1", "start INTEGER NOT NULL PK2", "end INTEGER NOT NULL",
                                      "lines INTEGER NOT NULL", "data BLOB NOT NULL", "lens BLOB NOT NULL"}));
  // Ordering by rowid gives creation order, so the expected list also fixes that the gone index is
  // created between the two tables.
  auto objects = conn.prepare("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                              "ORDER BY rowid");
  std::vector<std::string> names;
  while (*objects->step()) names.push_back(objects->text(0) + " " + objects->text(1) + " " + objects->text(2));
  EXPECT_EQ(names, (std::vector<std::string>{"table files files", "index idx_files_gone files",
                                             "table chunks chunks"}));
  // The index must cover the gone column, not merely exist under that name.
  EXPECT_EQ(*conn.query_i64("SELECT count(*) FROM pragma_index_info('idx_files_gone') WHERE name = 'gone'"), 1);
  // WITHOUT ROWID: the table has no rowid to select.
  EXPECT_FALSE(conn.prepare("SELECT rowid FROM chunks"));
  auto mode = conn.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(*mode->step());
  EXPECT_EQ(mode->text(0), "wal");
  // The schema's comments are part of the stored text.
  EXPECT_TRUE(schema_steps()[0].starts_with("\n"));
  auto sql = conn.prepare("SELECT sql FROM sqlite_master WHERE name = 'chunks'");
  ASSERT_TRUE(*sql->step());
  // SQLite keeps a CREATE statement's text as written, so the column comment is found in
  // sqlite_master only when the step's text is stored verbatim.
  EXPECT_NE(sql->text(0).find("-- zstd(stripped lines, each ending in \\n)"), std::string::npos);
}

TEST(ArchiveTest, ReopenKeepsRowsAndNewerFileIsRefused) {
  TempDir dir;
  const auto path = dir / "archive.db";
  {
    auto a = Archive::open(path);
    // The connection closes at the end of this scope, so the next open has to find the row on
    // disk.
    ASSERT_TRUE(a->conn().exec("INSERT INTO files (path, agent) VALUES ('p', 'claude')"));
  }
  {
    auto a = Archive::open(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a->conn().query_i64("SELECT count(*) FROM files"), 1);
    // Raising user_version stands for a file written by a newer build. The error text is compared
    // exactly, so any change to its wording must be made here too.
    ASSERT_TRUE(a->conn().exec("PRAGMA user_version=2"));
  }
  auto newer = Archive::open(path);
  ASSERT_FALSE(newer);
  EXPECT_EQ(newer.error().to_string(), "store is at schema step 2, newer than this build (1): update Lumivore");
}

TEST(ArchiveTest, OpenReadOnlyNeedsAnExistingFile) {
  TempDir dir;
  // Neither the missing directory nor the missing file may be created by a read-only open, which
  // the next two checks confirm.
  EXPECT_FALSE(Archive::open_ro(dir / "missing" / "archive.db"));
  EXPECT_FALSE(Archive::open_ro(dir / "archive.db"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_FALSE(std::filesystem::exists(dir / "archive.db"));
  ASSERT_TRUE(Archive::open(dir / "archive.db"));
  auto ro = Archive::open_ro(dir / "archive.db");
  ASSERT_TRUE(ro);
  // The read-only connection refuses writes, even on a file that read-write opening created.
  EXPECT_FALSE(ro->conn().exec("INSERT INTO files (path, agent) VALUES ('p', 'claude')"));
}

TEST(ArchiveTest, QueriesOverRows) {
  TempDir dir;
  auto a = Archive::open(dir / "archive.db");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a->size(), ArchiveSize{});
  EXPECT_TRUE(a->gone_files()->empty());

  // The chunk blobs are not zstd frames; size only counts their bytes and never decompresses them.
  ASSERT_TRUE(a->conn().exec(
      "INSERT INTO files (path, agent, archived_to, mtime, gone) VALUES "
      "('/l/live.jsonl', 'claude', 100, 1, 0),"
      "('/l/gone.jsonl', 'codex', 200, 2, 1),"
      "('/l/empty.jsonl', 'claude', 0, 3, 1),"    // gone but nothing archived
      "('/l/future.jsonl', 'futurebot', 50, 4, 1),"  // an agent this build does not know
      "('/l/gone2.jsonl', 'kimi', 7, 5, 1);"
      "INSERT INTO chunks VALUES ('/l/live.jsonl', 0, 100, 2, x'0102', x'03'),"
      "('/l/gone.jsonl', 0, 200, 1, x'0405060708', x'09');"));
  // logged_bytes is 100+200+0+50+7 = 357 over all five rows. stored_bytes is 2+1 for the first
  // chunk and 5+1 for the second, 9 in all. gone counts the four rows with gone = 1.
  EXPECT_EQ(*a->size(), (ArchiveSize{5, 4, 357, 2, 9}));
  // Of the four gone rows, empty.jsonl is left out because archived_to is 0 and future.jsonl
  // because its agent is unknown, leaving codex and kimi in insertion order.
  EXPECT_EQ(*a->gone_files(), (std::vector<GoneFile>{{model::Agent::Codex, "/l/gone.jsonl", 200, 2},
                                                     {model::Agent::Kimi, "/l/gone2.jsonl", 7, 5}}));
  EXPECT_EQ(*a->archived_to("/l/live.jsonl"), 100);
  // A row with nothing archived gives 0, which is not the same as the none of a missing row.
  EXPECT_EQ(*a->archived_to("/l/empty.jsonl"), 0);
  EXPECT_EQ(*a->archived_to("/l/none.jsonl"), std::nullopt);
  // A path holding quote and comment syntax is looked up as plain text and matches no row.
  EXPECT_EQ(*a->archived_to("x' OR 1=1 --"), std::nullopt);
}

TEST(ArchiveTest, DefaultPathSitsBesideTheIndex) {
  TempDir dir;
  ScopedEnv env;
  env.set("LUMIVORE_DB", (dir / "x" / "my-index.db").string());
  // The archive takes the directory of whatever index file LUMIVORE_DB names; the index's own file
  // name does not matter.
  EXPECT_EQ(default_path(), dir / "x" / "archive.db");
  env.unset("LUMIVORE_DB").unset("QW_DB").set("LUMIVORE_DATA_DIR", (dir / "data").string());
  // With LUMIVORE_DB and QW_DB unset, LUMIVORE_DATA_DIR decides where the archive goes.
  EXPECT_EQ(default_path(), dir / "data" / "archive.db");
}

TEST(ChunkFormatTest, Varints) {
  // UINT64_MAX takes ten bytes: nine full groups carry 63 bits, and the last byte 0x01 carries the
  // 64th.
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, std::string("\x00", 1)},
      {127, "\x7f"},
      {128, "\x80\x01"},
      {300, "\xac\x02"},
      {UINT64_MAX, "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"},
  };
  for (const auto& [value, bytes] : cases) {
    std::string out;
    put_varint(out, value);
    EXPECT_EQ(out, bytes) << value;
    std::string_view in = out;
    EXPECT_EQ(get_varint(in), value);
    EXPECT_TRUE(in.empty());
  }
  // 0xAC has its continuation bit set and nothing follows, so the value is cut; the input is
  // consumed all the same.
  std::string_view cut = "\xac";
  EXPECT_EQ(get_varint(cut), std::nullopt);
  EXPECT_TRUE(cut.empty());
  // The tenth byte 0x02 would set bit 65, past 64 bits, so no value is returned.
  std::string_view too_long = "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02";
  EXPECT_EQ(get_varint(too_long), std::nullopt);
}

TEST(ChunkFormatTest, BuilderWritesOneFrameAndSourceLengths) {
  ChunkBuilder b(1000);
  // A stripped line (stored shorter than its source), a line stored without
  // its "\n", an empty one, and a 300-byte line.
  const std::string long_line(299, 'x');
  // The stored line is 18 bytes, but its source length is 2000; only the source length moves the
  // offsets.
  ASSERT_TRUE(b.append("{\"a\":\"[omitted]\"}\n", 2000));
  ASSERT_TRUE(b.append("{\"b\":1}", 8));
  ASSERT_TRUE(b.append("", 1));
  ASSERT_TRUE(b.append(long_line + "\n", 300));
  EXPECT_EQ(b.lines(), 4u);
  EXPECT_EQ(b.end(), 1000u + 2000 + 8 + 1 + 300);
  EXPECT_EQ(b.stored_bytes(), 18u + 7 + 0 + 300);  // added line feeds do not count
  EXPECT_FALSE(b.full());
  auto chunk = b.finish();
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->start, 1000u);
  EXPECT_EQ(chunk->end, 3309u);
  EXPECT_EQ(chunk->lines, 4u);
  // 2000 = 15*128 + 80, which gives 0xD0 (80 with the continuation bit) and then 0x0F. The values
  // 8 and 1 are single bytes, and 300 is 0xAC 0x02.
  EXPECT_EQ(chunk->lens, std::string("\xd0\x0f\x08\x01\xac\x02"));
  // The frame size zstd finds is the whole blob, so data holds exactly one frame with nothing
  // after it.
  EXPECT_EQ(ZSTD_findFrameCompressedSize(chunk->data.data(), chunk->data.size()), chunk->data.size());

  auto stored = decompress(chunk->data);
  ASSERT_TRUE(stored);
  // The line without a line feed and the empty line each gained one "\n" in the stored content.
  EXPECT_EQ(*stored, "{\"a\":\"[omitted]\"}\n{\"b\":1}\n\n" + long_line + "\n");
  std::vector<std::pair<std::string, std::uint64_t>> lines;
  for_each_stored_line(*stored, chunk->lens, chunk->start,
                       [&](std::string_view line, std::uint64_t offset) { lines.emplace_back(line, offset); });
  // Offsets follow the lens: 1000, then 1000+2000 = 3000, 3008 and 3009. Stored lengths (18, 8, 1,
  // 300) would give other offsets.
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::uint64_t>>{
                       {"{\"a\":\"[omitted]\"}\n", 1000}, {"{\"b\":1}\n", 3000}, {"\n", 3008}, {long_line + "\n", 3009}}));
}

TEST(ChunkFormatTest, WalkStopsWithTheLengths) {
  // More stored lines than lengths, and a length cut in the middle.
  std::vector<std::uint64_t> offsets;
  // The lens decode as 2 and 5, then 0xAC is cut, so only two lines are walked and "c\n" is never
  // delivered.
  for_each_stored_line("a\nb\nc\n", std::string_view("\x02\x05\xac", 3), 10,
                       [&](std::string_view, std::uint64_t offset) { offsets.push_back(offset); });
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{10, 12}));
  // A length that would carry the offset past 64 bits ends the walk before
  // its line.
  offsets.clear();
  std::string lens;
  for (const std::uint64_t length : {std::uint64_t{2}, std::uint64_t{2}, std::numeric_limits<std::uint64_t>::max() - 13})
    put_varint(lens, length);
  put_varint(lens, 1);
  for_each_stored_line("a\nb\nc\nd\n", lens, 10,
                       [&](std::string_view, std::uint64_t offset) { offsets.push_back(offset); });
  // After 2 and 2 the offset is 14, and max-13 exceeds max-14, the room left; the walk stops
  // before the third line and never reads the trailing 1.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{10, 12}));
  // More lengths than stored lines: the missing lines are empty.
  std::vector<std::string> lines;
  // The first line takes the rest of "a" because no line feed is left, and the second length finds
  // nothing, so an empty line is delivered.
  for_each_stored_line("a", "\x02\x02", 0, [&](std::string_view line, std::uint64_t) { lines.emplace_back(line); });
  EXPECT_EQ(lines, (std::vector<std::string>{"a", ""}));
}

TEST(ChunkFormatTest, BrokenFramesFail) {
  ChunkBuilder b(0);
  ASSERT_TRUE(b.append("hello\n", 6));
  auto chunk = b.finish();
  ASSERT_TRUE(chunk);
  EXPECT_FALSE(decompress(""));
  EXPECT_FALSE(decompress("not a zstd frame"));
  // Cutting the last two bytes leaves an incomplete frame, which must fail rather than return
  // partial content.
  EXPECT_FALSE(decompress(std::string_view(chunk->data).substr(0, chunk->data.size() - 2)));
  EXPECT_EQ(*decompress(chunk->data), "hello\n");
  // A reused decompressor starts afresh after a broken frame.
  Decompressor z;
  // The failed run must not leave state behind that breaks the next frame, nor the one after it.
  EXPECT_FALSE(z.run(std::string_view(chunk->data).substr(0, chunk->data.size() - 2)));
  EXPECT_EQ(*z.run(chunk->data), "hello\n");
  EXPECT_EQ(*z.run(chunk->data), "hello\n");
}

TEST(ChunkFormatTest, ResetDropsTheUnfinishedChunk) {
  ChunkBuilder b(0);
  ASSERT_TRUE(b.append("dropped\n", 8));
  b.reset(50);
  ASSERT_TRUE(b.append("kept\n", 5));
  auto chunk = b.finish();
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->start, 50u);
  EXPECT_EQ(chunk->end, 55u);
  EXPECT_EQ(chunk->lines, 1u);
  EXPECT_EQ(chunk->lens, "\x05");
  EXPECT_EQ(*decompress(chunk->data), "kept\n");
  // And after a finished one.
  b.reset(55);
  ASSERT_TRUE(b.append("next\n", 5));
  EXPECT_EQ(*decompress(b.finish()->data), "next\n");
}

TEST(ChunkFormatTest, LargeChunkRoundTrips) {
  ChunkBuilder b(0);
  std::string line(1000, 'y');
  line += '\n';
  std::uint64_t n = 0;
  while (!b.full()) {
    ASSERT_TRUE(b.append(line, line.size()));
    ++n;
  }
  // Each line is 1001 bytes, and the loop stops on the first append that brings stored_bytes to at
  // least 16 MiB: ceil(16777216 / 1001) = 16761 lines.
  EXPECT_EQ(n, (kChunkLimit + line.size() - 1) / line.size());
  auto chunk = b.finish();
  ASSERT_TRUE(chunk);
  auto stored = decompress(chunk->data);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), n * line.size());
  // A run of identical lines must compress below one percent of its stored size, which shows the
  // data is compressed in one frame.
  EXPECT_LT(chunk->data.size(), stored->size() / 100);
}

}  // namespace
}  // namespace lumivore_core::archive
