/*
 * Tests the incremental line reader through a fixture that points it at a temporary log and copies
 * out each delivered line with its offset. The cases cover resuming after a partial last line,
 * start offsets at or past the end, long lines that cross read boundaries, the line limit, and
 * open errors.
 */
#include "adapters/line_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/temp_env.h"

namespace lumivore_core::adapters {
namespace {

using testing::append_file;
using testing::write_file;

// One delivered line, copied out because the callback's view lives only during the call; the
// defaulted equality lets whole vectors of lines be compared.
struct Line {
  std::string bytes;
  std::uint64_t offset;
  friend bool operator==(const Line&, const Line&) = default;
};

class LineReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No archive: a missing log must report not-found, whatever the real data dir holds.
    env_.set("LUMIVORE_DB", (dir_ / "data" / "index.db").string()).unset("QW_DB");
  }

  // Clears the previous call's lines so each read is checked alone, and goes through
  // detail::for_each_line so a test can lower the line limit.
  Result<LinesRead> read(std::uint64_t start, std::size_t max_line = kMaxLineBytes) {
    lines_.clear();
    return detail::for_each_line(log_, start,
                                 [&](std::string_view l, std::uint64_t off) { lines_.push_back({std::string(l), off}); },
                                 max_line);
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::filesystem::path log_ = dir_ / "log.jsonl";
  std::vector<Line> lines_;
};

TEST_F(LineReaderTest, PartialLastLineIsLeftForTheNextRead) {
  // The lines are "{\"a\":1}\n" (8 bytes at 0), "\n" (at 8) and "{\"b\":2}\r\n" (9 bytes at 9), so
  // the read ends at 18; the unterminated "{\"c\"" stays for the next read.
  write_file(log_, "{\"a\":1}\n\n{\"b\":2}\r\n{\"c\"");
  auto end = read(0);
  ASSERT_TRUE(end);
  EXPECT_EQ(lines_, (std::vector<Line>{{"{\"a\":1}\n", 0}, {"\n", 8}, {"{\"b\":2}\r\n", 9}}));
  EXPECT_EQ(end->end, 18u);

  // The appended 4 bytes complete the 8-byte line that starts at 18, so the second read ends at
  // 26.
  append_file(log_, ":3}\n");
  end = read(end->end);
  ASSERT_TRUE(end);
  EXPECT_EQ(lines_, (std::vector<Line>{{"{\"c\":3}\n", 18}}));
  EXPECT_EQ(end->end, 26u);
}

TEST_F(LineReaderTest, StartAtOrPastTheEndGivesNothing) {
  write_file(log_, "a\nb\n");
  // The file is 4 bytes long: 4 is exactly its end, and 5 and 1000 lie past it; each returns its
  // start unchanged.
  for (std::uint64_t start : {4u, 5u, 1000u}) {
    auto end = read(start);
    ASSERT_TRUE(end);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(end->end, start);
  }
  // A start inside a line reads from there: the caller owns the offsets.
  ASSERT_TRUE(read(1));
  EXPECT_EQ(lines_, (std::vector<Line>{{"\n", 1}, {"b\n", 2}}));
}

TEST_F(LineReaderTest, LongLinesAndBlockBoundariesKeepOffsets) {
  // Lines of every length around the block size, then a 10 MiB line, then
  // short lines again: each must come back whole at its offset.
  std::string content;
  std::vector<Line> want;
  auto add = [&](std::string line) {
    want.push_back({line, content.size()});
    content += line;
  };
  // Each n counts the line feed, so a line of n bytes is n-1 'x' plus "\n"; the three middle
  // lengths differ by one byte each.
  for (std::size_t n : {100u, 262'143u, 1u, 262'144u, 262'145u, 3u})
    add(std::string(n - 1, 'x') + "\n");
  add(std::string(10u << 20, 'y') + "\n");
  for (int i = 0; i < 1000; ++i) add("{\"i\":" + std::to_string(i) + "}\n");
  write_file(log_, content);
  auto end = read(0);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->end, content.size());
  EXPECT_EQ(end->skipped, 0u);
  ASSERT_EQ(lines_.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lines_[i].offset, want[i].offset) << i;
    EXPECT_EQ(lines_[i].bytes.size(), want[i].bytes.size()) << i;
    EXPECT_TRUE(lines_[i].bytes == want[i].bytes) << i;
  }
}

TEST_F(LineReaderTest, OverLongLineIsSkippedOnceComplete) {
  // The 3 MiB line has no line feed yet, so the first read stops after "a\n" at 2 and nothing is
  // counted as skipped.
  constexpr std::size_t kLimit = 1u << 20;
  const std::string huge(3 * kLimit, 'z');
  write_file(log_, "a\n" + huge);
  auto end = read(0, kLimit);
  ASSERT_TRUE(end);
  EXPECT_EQ(lines_, (std::vector<Line>{{"a\n", 0}}));
  EXPECT_EQ(end->end, 2u);  // still incomplete: not consumed
  EXPECT_EQ(end->skipped, 0u);

  // Once the line feed arrives, the huge line spans 2 up to 3+huge.size() and is dropped, so "b\n"
  // starts at 3+huge.size(), the read ends two bytes later, and skipped is 1.
  append_file(log_, "\nb\n");
  end = read(2, kLimit);
  ASSERT_TRUE(end);
  EXPECT_EQ(lines_, (std::vector<Line>{{"b\n", 3 + huge.size()}}));
  EXPECT_EQ(end->end, 5 + huge.size());
  EXPECT_EQ(end->skipped, 1u);

  // Just below the limit is still delivered.
  write_file(log_, std::string(kLimit - 1, 'q') + "\n");
  end = read(0, kLimit);
  ASSERT_TRUE(end);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(end->skipped, 0u);
}

TEST_F(LineReaderTest, MissingFileWithoutArchiveIsNotFound) {
  auto end = read(0);
  ASSERT_FALSE(end);
  // The text is the system message for a missing file.
  EXPECT_EQ(end.error().to_string(), "No such file or directory");
}

TEST_F(LineReaderTest, OtherOpenAndReadErrorsAreReturned) {
  // Making the log path a directory gives an open error other than not-found.
  std::filesystem::create_directories(log_);
  auto end = read(0);
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error().to_string(), "Is a directory");
}

}  // namespace
}  // namespace lumivore_core::adapters
