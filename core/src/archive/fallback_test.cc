#include "archive/fallback.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstdlib>

#include "adapters/line_reader.h"
#include "archive/archive.h"
#include "base/sqlite.h"
#include "testing/temp_env.h"

namespace lumivore_core::archive {
namespace {

struct Line {
  std::string bytes;
  std::uint64_t offset;
  friend bool operator==(const Line&, const Line&) = default;
};

// A stored line with the length its source line had (longer when the
// archive stripped a blob from it).
struct Stored {
  std::string bytes;
  std::uint64_t source_len;
};

std::string leb128(std::uint64_t v) {
  std::string out;
  put_varint(out, v);
  return out;
}

// An archive.db beside the index path the environment names, filled by
// hand.
class FallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("LUMIVORE_DB", (dir_ / "index.db").string()).unset("QW_DB");
    auto archive = Archive::open(dir_ / "archive.db");
    ASSERT_TRUE(archive) << archive.error().to_string();
    archive_.emplace(std::move(archive).value());
  }

  void add_file(const std::string& path, std::int64_t archived_to) {
    auto st = archive_->conn().prepare("INSERT INTO files (path, agent, archived_to, gone) VALUES (?1, 'claude', ?2, 1)");
    st->bind_all(path, archived_to);
    ASSERT_TRUE(st->run());
  }

  // Returns the chunk's end offset.
  std::uint64_t add_chunk(const std::string& path, std::uint64_t start, const std::vector<Stored>& lines,
                          std::string lens_override = {}) {
    std::string plain, lens;
    std::uint64_t end = start;
    for (const Stored& l : lines) {
      plain += l.bytes;
      lens += leb128(l.source_len);
      end += l.source_len;
    }
    std::string frame(ZSTD_compressBound(plain.size()), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), plain.data(), plain.size(), 5));
    add_raw_chunk(path, start, end, frame, lens_override.empty() ? lens : lens_override);
    return end;
  }

  void add_raw_chunk(const std::string& path, std::uint64_t start, std::uint64_t end, std::string_view data,
                     std::string_view lens) {
    auto st = archive_->conn().prepare("INSERT INTO chunks (path, start, end, lines, data, lens) VALUES (?1, ?2, ?3, 0, ?4, ?5)");
    st->bind_all(path, start, end);
    st->bind_blob(4, data).bind_blob(5, lens);
    ASSERT_TRUE(st->run());
  }

  FallbackOutcome fallback(const std::filesystem::path& path, std::uint64_t start) {
    lines_.clear();
    return fallback_lines(location(), path, start,
                          [&](std::string_view l, std::uint64_t off) { lines_.push_back({std::string(l), off}); });
  }

  // Through the log, or its archived copy once it is gone.
  Result<adapters::LinesRead> read_log(const std::filesystem::path& path, std::uint64_t start) {
    lines_.clear();
    return LogOrArchive(location()).lines(
        path, start, [&](std::string_view l, std::uint64_t off) { lines_.push_back({std::string(l), off}); });
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::optional<Archive> archive_;
  std::vector<Line> lines_;
};

TEST_F(FallbackTest, ReplaysLinesAtOrAfterStartWithSourceOffsets) {
  const std::string log = (dir_ / "gone.jsonl").string();
  // The second line had a blob stripped: 10 bytes in the source, 3 stored.
  const std::uint64_t mid = add_chunk(log, 0, {{"a\n", 2}, {"bb\n", 10}});
  const std::uint64_t end = add_chunk(log, mid, {{"c\n", 2}, {std::string(300, 'd') + "\n", 301}});
  add_file(log, static_cast<std::int64_t>(end));

  FallbackOutcome out = fallback(log, 0);
  ASSERT_TRUE(std::holds_alternative<Archived>(out));
  EXPECT_EQ(std::get<Archived>(out).end, end);
  EXPECT_EQ(lines_, (std::vector<Line>{{"a\n", 0}, {"bb\n", 2}, {"c\n", 12}, {std::string(300, 'd') + "\n", 14}}));

  // A line that begins before the start is not delivered, even when it ends after it.
  out = fallback(log, 3);
  EXPECT_EQ(std::get<Archived>(out).end, end);
  EXPECT_EQ(lines_, (std::vector<Line>{{"c\n", 12}, {std::string(300, 'd') + "\n", 14}}));

  // The log-or-archive source replays the same when the log is gone, and so
  // does the archive's own source; the line reader alone does not.
  auto read = read_log(log, 12);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->end, end);
  EXPECT_EQ(lines_.size(), 2u);
  std::size_t archived_lines = 0;
  auto archived = ArchivedLines(dir_ / "archive.db").lines(log, 12, [&](std::string_view, std::uint64_t) {
    ++archived_lines;
  });
  ASSERT_TRUE(archived);
  EXPECT_EQ(archived->end, end);
  EXPECT_EQ(archived_lines, 2u);
  auto plain = adapters::for_each_line(log, 0, [&](std::string_view, std::uint64_t) { ADD_FAILURE(); });
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().to_string(), "No such file or directory");
}

TEST_F(FallbackTest, EndIsTheLargerOfStartAndArchivedOffset) {
  const std::string log = (dir_ / "gone.jsonl").string();
  add_chunk(log, 0, {{"x\n", 5000}});
  add_file(log, 5000);
  FallbackOutcome out = fallback(log, 7000);
  EXPECT_EQ(std::get<Archived>(out).end, 7000u);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(FallbackTest, NoRecordMeansNotArchived) {
  const std::string log = (dir_ / "unknown.jsonl").string();
  add_chunk(log, 0, {{"x\n", 2}});  // chunks without a files row do not count
  FallbackOutcome out = fallback(log, 4);
  ASSERT_TRUE(std::holds_alternative<NotArchived>(out));
  EXPECT_EQ(std::get<NotArchived>(out).start, 4u);
  auto read = read_log(log, 0);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "No such file or directory");
  auto archived = ArchivedLines(dir_ / "archive.db").lines(log, 0, [](std::string_view, std::uint64_t) {});
  ASSERT_FALSE(archived);
  EXPECT_EQ(archived.error().to_string(), "No such file or directory");
}

TEST_F(FallbackTest, UnopenableArchiveMeansNotArchived) {
  const std::filesystem::path other = dir_ / "other";
  env_.set("LUMIVORE_DB", (other / "index.db").string());
  EXPECT_TRUE(std::holds_alternative<NotArchived>(fallback(dir_ / "gone.jsonl", 0)));
  EXPECT_FALSE(std::filesystem::exists(other / "archive.db"));  // read-only: never created
  testing::write_file(other / "archive.db", "not a database");
  EXPECT_TRUE(std::holds_alternative<NotArchived>(fallback(dir_ / "gone.jsonl", 0)));
}

TEST_F(FallbackTest, CorruptChunkFailsAfterEarlierLines) {
  const std::string log = (dir_ / "gone.jsonl").string();
  const std::uint64_t mid = add_chunk(log, 0, {{"a\n", 2}});
  add_raw_chunk(log, mid, mid + 2, "not zstd", leb128(2));
  add_file(log, static_cast<std::int64_t>(mid + 2));
  FallbackOutcome out = fallback(log, 0);
  ASSERT_TRUE(std::holds_alternative<Error>(out));
  EXPECT_NE(std::get<Error>(out).to_string().find("decompress archived chunk"), std::string::npos);
  EXPECT_EQ(lines_, (std::vector<Line>{{"a\n", 0}}));
  EXPECT_FALSE(read_log(log, 0));
}

TEST_F(FallbackTest, LengthsCutInsideAValueEndTheChunk) {
  const std::string log = (dir_ / "gone.jsonl").string();
  add_chunk(log, 0, {{"a\n", 2}, {"b\n", 200}}, leb128(2) + "\xC8");
  add_file(log, 202);
  EXPECT_EQ(std::get<Archived>(fallback(log, 0)).end, 202u);
  EXPECT_EQ(lines_, (std::vector<Line>{{"a\n", 0}}));
}

// The line reader falls back only when the log does not exist; a single
// line is looked up whenever the log cannot be opened.
TEST_F(FallbackTest, UnreadableLogIsLookedUpForSingleLinesOnly) {
  // A link to itself exists but never opens, for root as for anyone.
  const std::filesystem::path log = dir_ / "locked.jsonl";
  std::filesystem::create_symlink(log.filename(), log);
  add_chunk(log.string(), 0, {{"archived\n", 2}});
  add_file(log.string(), 2);
  auto read = read_log(log, 0);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "Too many levels of symbolic links");
  EXPECT_EQ(read_line_at(log, 0), "archived\n");
}

TEST_F(FallbackTest, OnlyNotFoundFallsBack) {
  // A parent that is a file gives "Not a directory", which even root gets.
  testing::write_file(dir_ / "file", "");
  const std::filesystem::path log = dir_ / "file" / "x.jsonl";
  add_chunk(log.string(), 0, {{"a\n", 2}});
  add_file(log.string(), 2);
  auto read = read_log(log, 0);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "Not a directory");
  EXPECT_TRUE(lines_.empty());
}

TEST_F(FallbackTest, LineAtNeedsALineThatStartsThere) {
  const std::string log = (dir_ / "gone.jsonl").string();
  const std::uint64_t mid = add_chunk(log, 0, {{"a\n", 2}, {"b\n", 10}});
  add_chunk(log, mid, {{"c\n", 2}});
  add_file(log, static_cast<std::int64_t>(mid + 2));
  const std::pair<std::uint64_t, std::optional<std::string>> cases[] = {
      {0, "a\n"}, {2, "b\n"}, {12, "c\n"}, {5, std::nullopt}, {14, std::nullopt}, {1000, std::nullopt}};
  for (const auto& [offset, want] : cases) {
    auto got = archive_->line_at(log, offset);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, want) << offset;
  }
  add_raw_chunk(log, 100, 110, "not zstd", leb128(10));
  EXPECT_FALSE(archive_->line_at(log, 100));
}

TEST_F(FallbackTest, ReadLineAtPrefersTheLog) {
  const std::filesystem::path log = dir_ / "live.jsonl";
  testing::write_file(log, "{\"a\":1}\n{\"b\":2}");
  add_chunk(log.string(), 0, {{"archived-a\n", 8}, {"archived-b\n", 8}});
  add_file(log.string(), 16);
  // The last line may lack its line feed; past the end there is nothing,
  // and the archive is not asked while the log opens.
  EXPECT_EQ(read_line_at(log, 0), "{\"a\":1}\n");
  EXPECT_EQ(read_line_at(log, 8), "{\"b\":2}");
  EXPECT_EQ(read_line_at(log, 4), ":1}\n");
  EXPECT_EQ(read_line_at(log, 16), std::nullopt);
  EXPECT_EQ(read_line_at(log, 99), std::nullopt);
  // A line longer than one read.
  const std::string long_line = std::string(20000, 'x') + "\n";
  testing::write_file(log, long_line + "y\n");
  EXPECT_EQ(read_line_at(log, 0), long_line);

  std::filesystem::remove(log);
  EXPECT_EQ(read_line_at(log, 8), "archived-b\n");
  EXPECT_EQ(read_line_at(log, 4), std::nullopt);
  EXPECT_EQ(read_line_at(dir_ / "never.jsonl", 0), std::nullopt);
}

TEST(ArchiveLocationTest, BesideTheDefaultIndex) {
  testing::ScopedEnv env;
  env.set("LUMIVORE_DB", "/nowhere/index.db").unset("QW_DB");
  EXPECT_EQ(location(), std::filesystem::path("/nowhere/archive.db"));
  env.set("LUMIVORE_DB", "/elsewhere/index.db");
  EXPECT_EQ(location(), std::filesystem::path("/elsewhere/archive.db"));
}

}  // namespace
}  // namespace lumivore_core::archive
