/*
 * Tests for the log archive: strip_blobs, which replaces long base64 or data-URL strings with a
 * byte-count marker, and Archive::sync, which copies complete JSON-lines records from log files
 * into chunk rows of archive.db. The SyncTest fixture opens an archive in a temporary directory
 * and runs sync while recording its progress callbacks. It reads the chunks and files tables back
 * with raw SQL, and replay rebuilds each archived line with its source offset so tests can compare
 * plain text. The scenarios cover resuming after partial lines, shrunk or replaced logs kept as
 * numbered earlier generations, gone files, a full disk, repacking at 25 chunks and damaged chunks
 * rebuilt from the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/fallback.h"
#include "base/unique_fd.h"
#include "testing/temp_env.h"

namespace lumivore_core::archive {
namespace {

namespace fs = std::filesystem;
using testing::append_file;
using testing::write_file;

// Builds n characters from the base64 alphabet in a fixed pattern, index (i * 7 + i / 64) % 64, so
// i = 0 gives 'A' and i = 1 gives 'H'; the output never holds a space, quote or other byte that
// would break a run.
std::string base64(std::size_t n) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += kAlphabet[(i * 7 + i / 64) % 64];
  return out;
}

// Runs strip_blobs into a fresh buffer, because strip_blobs appends to whatever its output already
// holds.
std::string stripped(std::string_view line) {
  std::string out;
  strip_blobs(line, out);
  return out;
}

TEST(StripBlobsTest, Cases) {
  const std::string b1500 = base64(1500);
  std::string spaced = base64(5000);
  // A space at index 299 puts a non-base64 byte within the string's first 300 bytes, and the case
  // expects all 5000 bytes kept, even though the run after the space is longer than 1,024.
  spaced[299] = ' ';
  // The comma of this data: URL sits at index 205 (5 + 200), so its case expects the string kept;
  // data_url below has its comma early and is stripped in full, prefix included.
  const std::string late_comma = "data:" + std::string(200, 'x') + "," + base64(2000);
  const std::string data_url = "data:image/png;base64," + base64(2000);
  // escaped.size() is 600 + 4 + 600 = 1204, the count its case expects inside the marker.
  const std::string escaped = base64(600) + "\\/\\n" + base64(600);  // escapes counted as written
  struct Case {
    std::string name;
    std::string line;
    std::string want;
  };
  // The pad makes these lines well over 1,024 bytes, so in the 1,023 case only the string's own
  // length keeps it from being stripped.
  const std::string pad(300, ' ');
  // Each case pairs an input line with its expected output; the cut lies between 1,023 bytes kept
  // and 1,024 stripped, and the marker replaces only the string's contents, keeping its quotes and
  // the rest of the line.
  const Case cases[] = {
      {"short line", R"({"a":")" + base64(900) + "\"}\n", R"({"a":")" + base64(900) + "\"}\n"},
      {"1,500 bytes of base64", R"({"x":1,"data":")" + b1500 + R"(","y":")" + pad + "\"}\n",
       R"({"x":1,"data":"[lumivore:omitted 1500 bytes]","y":")" + pad + "\"}\n"},
      {"1,023 bytes", R"({"a":")" + base64(1023) + R"(","b":")" + pad + "\"}\n",
       R"({"a":")" + base64(1023) + R"(","b":")" + pad + "\"}\n"},
      {"1,024 bytes", R"({"a":")" + base64(1024) + "\"}\n", R"({"a":"[lumivore:omitted 1024 bytes]"})" "\n"},
      {"a space at byte 300", R"({"a":")" + spaced + "\"}\n", R"({"a":")" + spaced + "\"}\n"},
      {"data URL", R"({"url":")" + data_url + "\"}\n",
       R"({"url":"[lumivore:omitted )" + std::to_string(data_url.size()) + " bytes]\"}\n"},
      {"data URL with its comma after byte 200", R"({"url":")" + late_comma + "\"}\n",
       R"({"url":")" + late_comma + "\"}\n"},
      {"escapes", R"({"a":")" + escaped + "\"}\n",
       R"({"a":"[lumivore:omitted )" + std::to_string(escaped.size()) + " bytes]\"}\n"},
      // Were the escaped quote to close the string, the marker would say 9001.
      {"an escaped quote does not close", R"({"a":")" + base64(9000) + "\\\"" + base64(300) + "\"}\n",
       R"({"a":"[lumivore:omitted 9302 bytes]"})" "\n"},
      {"unclosed string", R"({"a":")" + base64(2000) + "\n", R"({"a":")" + base64(2000) + "\n"},
      {"two blobs", "[\"" + base64(1100) + "\",\"" + base64(1200) + "\"]\n",
       "[\"[lumivore:omitted 1100 bytes]\",\"[lumivore:omitted 1200 bytes]\"]\n"},
  };
  // The case name is streamed into the failure message so a mismatch names its case.
  for (const Case& c : cases) EXPECT_EQ(stripped(c.line), c.want) << c.name;
  // Appends to what the buffer holds.
  std::string out = "x";
  strip_blobs("y\n", out);
  EXPECT_EQ(out, "xy\n");
}

// One chunks row; defaulted equality lets whole vectors of rows be compared in EXPECT_EQ.
struct ChunkRow {
  std::int64_t start, end, lines;
  friend bool operator==(const ChunkRow&, const ChunkRow&) = default;
};

// The files columns the tests check, in the order row() selects them.
struct FileRow {
  std::int64_t archived_to, mtime, gone, first_ms, updated_ms;
};

// An archive.db beside the index that the environment names, so the
// read-back finds it too, and logs in the same temporary directory.
class SyncTest : public ::testing::Test {
 protected:
  // LUMIVORE_DB is pointed into the temporary directory and QW_DB is unset before opening, so the
  // environment names only an index inside the test's directory; value() expects the open to
  // succeed.
  void SetUp() override {
    env_.set("LUMIVORE_DB", (dir_ / "index.db").string()).unset("QW_DB");
    archive_.emplace(std::move(Archive::open(dir_ / "archive.db")).value());
  }

  fs::path log(std::string_view name) const { return dir_ / "logs" / name; }

  // Describes path as a Claude log with the given mtime and its size on disk; a path whose size
  // cannot be read, such as a missing file, gets size 0.
  adapters::FileRef ref(const fs::path& path, std::int64_t mtime = 1000) const {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return adapters::FileRef{path, ec ? 0 : size, mtime, model::Agent::Claude};
  }

  // Runs one sync and records each (done, total) report afresh; a failed sync fails the test but
  // yields empty stats so the caller can go on.
  SyncStats sync(const std::vector<adapters::FileRef>& files) {
    progress_.clear();
    auto stats = archive_->sync(files, [&](std::uint64_t done, std::uint64_t total) {
      progress_.emplace_back(done, total);
    });
    EXPECT_TRUE(stats) << stats.error().to_string();
    return stats.value_or(SyncStats{});
  }

  // Ordered by start, so the result compares position by position with an expected list.
  std::vector<ChunkRow> chunks(const fs::path& path) {
    auto q = archive_->conn().prepare("SELECT start, end, lines FROM chunks WHERE path = ?1 ORDER BY start");
    q->bind(1, path.string());
    std::vector<ChunkRow> out;
    while (*q->step()) out.push_back({q->i64(0), q->i64(1), q->i64(2)});
    return out;
  }

  // nullopt when the path has no files row, which the tests use to show that no earlier generation
  // was made.
  std::optional<FileRow> row(const fs::path& path) {
    auto q = archive_->conn().prepare(
        "SELECT archived_to, mtime, gone, first_ms, updated_ms FROM files WHERE path = ?1");
    q->bind(1, path.string());
    if (!*q->step()) return std::nullopt;
    return FileRow{q->i64(0), q->i64(1), q->i64(2), q->i64(3), q->i64(4)};
  }

  // The archived lines with their offsets, as one text: "offset:line".
  std::string replay(const fs::path& path) {
    std::string out;
    // Replays from offset 0; each line arrives with its newline, so the pieces join without
    // separators.
    auto r = archive_->lines(path.string(), 0, [&](std::string_view line, std::uint64_t offset) {
      out += std::to_string(offset) + ":" + std::string(line);
    });
    EXPECT_TRUE(r) << r.error().to_string();
    return out;
  }

  // The chunks follow one another from 0 without gaps up to archived_to.
  void expect_invariants(const fs::path& path) {
    const std::vector<ChunkRow> c = chunks(path);
    const auto r = row(path);
    // ASSERT_TRUE returns only from this helper; the calling test carries on.
    ASSERT_TRUE(r) << path;
    std::int64_t pos = 0;
    for (const ChunkRow& ch : c) {
      EXPECT_EQ(ch.start, pos) << path;
      EXPECT_GT(ch.end, ch.start);
      pos = ch.end;
    }
    // With chunks [0, 16) and [16, 27), pos ends at 27 and must equal archived_to.
    EXPECT_EQ(pos, r->archived_to) << path;
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::optional<Archive> archive_;
  // Each progress report of the last sync, as (done, total).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress_;
};

TEST_F(SyncTest, ArchivesCompleteLinesAndResumesWhereItStopped) {
  const fs::path a = log("a.jsonl"), b = log("b.jsonl");
  // a holds two 8-byte lines and an unterminated 7-byte tail, which is not archived yet.
  write_file(a, "{\"n\":1}\n{\"n\":2}\n{\"part");
  write_file(b, "{\"b\":1}\n");
  SyncStats s = sync({ref(a), ref(b, 2000)});
  // 24 bytes: a's two whole lines (16) and b's one line (8), without a's tail.
  EXPECT_EQ(s, (SyncStats{2, 2, 16 + 8, 0, 0}));
  // One report before any file and one after each of the two files.
  EXPECT_EQ(progress_, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(replay(a), "0:{\"n\":1}\n8:{\"n\":2}\n");
  EXPECT_EQ(row(a)->archived_to, 16);
  EXPECT_EQ(row(b)->mtime, 2000);
  // Kept to show that first_ms survives later syncs.
  const FileRow first = *row(a);

  // The partial line grows into a whole one; a new partial one follows.
  append_file(a, "\":3}\n{\"n\"");
  s = sync({ref(a, 3000), ref(b, 9999)});
  // Only a counts as archived; its completed line is 11 bytes and becomes a second chunk, [16,
  // 27).
  EXPECT_EQ(s, (SyncStats{2, 1, 11, 0, 0}));
  EXPECT_EQ(replay(a), "0:{\"n\":1}\n8:{\"n\":2}\n16:{\"part\":3}\n");
  EXPECT_EQ(chunks(a), (std::vector<ChunkRow>{{0, 16, 2}, {16, 27, 1}}));
  expect_invariants(a);
  EXPECT_EQ(row(a)->first_ms, first.first_ms);
  EXPECT_EQ(row(a)->mtime, 3000);
  // An unchanged size is not opened: its mtime stays as it was.
  EXPECT_EQ(row(b)->mtime, 2000);

  // Growth by a part of a line only: the offset stays, the times move on.
  append_file(a, ":4");
  s = sync({ref(a, 4000)});
  EXPECT_EQ(s, (SyncStats{1, 0, 0, 0, 0}));
  EXPECT_EQ(row(a)->archived_to, 27);
  EXPECT_EQ(row(a)->mtime, 4000);
  // No chunk is added when no line was completed.
  EXPECT_EQ(chunks(a).size(), 2u);
}

TEST_F(SyncTest, StripsBlobsButRecordsSourceLengths) {
  const fs::path a = log("a.jsonl");
  const std::string blob = base64(1500);
  // 22 is the fixed JSON around the two values: the 10 bytes before the blob, the 9 between the
  // values and the 3 at the end, so a 478-byte pad makes the line exactly 2000 bytes.
  std::string line = "{\"image\":\"" + blob + "\",\"pad\":\"" + std::string(2000 - 1500 - 22, 'p') + "\"}\n";
  ASSERT_EQ(line.size(), 2000u);
  write_file(a, line + "{}\n");
  sync({ref(a)});
  // The second line replays at 2000, the unstripped length of the first, so offsets follow the
  // source log, not the stripped text.
  EXPECT_EQ(replay(a), "0:{\"image\":\"[lumivore:omitted 1500 bytes]\",\"pad\":\"" + std::string(478, 'p') +
                           "\"}\n2000:{}\n");
  auto q = archive_->conn().prepare("SELECT lens FROM chunks");
  ASSERT_TRUE(*q->step());
  EXPECT_EQ(q->blob(0), std::string_view("\xd0\x0f\x03"));
}

TEST_F(SyncTest, OnlyJsonLinesFilesTakePart) {
  write_file(log("caps.JSONL"), "{}\n");
  write_file(log("x.json"), "{}\n");
  write_file(log("ok.jsonl"), "{}\n");
  // A path in the OpenCode store form that is not on disk; like caps.JSONL and x.json it is left
  // out, so only ok.jsonl is checked.
  const adapters::FileRef store{dir_ / "opencode.db#ses_1.jsonl", 3, 1, model::Agent::OpenCode};
  const SyncStats s = sync({ref(log("caps.JSONL")), ref(log("x.json")), store, ref(log("ok.jsonl"))});
  EXPECT_EQ(s.checked, 1u);
  EXPECT_EQ(s.archived, 1u);
  // Skipped files get no files row at all.
  EXPECT_EQ(*archive_->conn().query_i64("SELECT count(*) FROM files"), 1);
}

TEST_F(SyncTest, NoWorkStillReportsProgressOnce) {
  // Empty input gives all-zero stats but still one (0, 0) progress report.
  EXPECT_EQ(sync({}), SyncStats{});
  EXPECT_EQ(progress_, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}}));
}

// A log that got shorter or was replaced by another file is archived
// again from its start; the lines of its earlier content stay, as a gone
// log of their own. A log that only grew keeps one copy.
TEST_F(SyncTest, ShorterOrReplacedLogKeepsItsEarlierContent) {
  // A line with a stripped blob, so the archived text of the first generation differs from the log
  // even when the log only grows.
  const std::string blob_line = "{\"image\":\"" + base64(1500) + "\"}\n";
  struct Case {
    std::string name;
    std::string before, after;
    std::string want_earlier;  // the replay of the earlier generation; empty: none
  };
  // An empty want_earlier marks the cases where the log only grew; in the two longer-file cases
  // the old archived_to, 10 or 8, falls inside a line or at the end of a line with different
  // content, and both count as replaced.
  const Case cases[] = {
      {"shorter", "{\"old\":1}\n{\"old\":2}\n", "{\"new\":1}\n", "0:{\"old\":1}\n10:{\"old\":2}\n"},
      {"replaced by a longer file, the old offset inside a line", "{\"new\":1}\n", "{\"other\":12345}\n",
       "0:{\"new\":1}\n"},
      {"replaced by a longer file, the old offset at a line's end", "{\"n\":1}\n", "{\"m\":1}\n{\"m\":2}\n",
       "0:{\"n\":1}\n"},
      {"grown", "{\"n\":1}\n", "{\"n\":1}\n{\"n\":2}\n", ""},
      {"grown after a line with a blob", blob_line, blob_line + "{}\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty tables and the same path, so generation numbering restarts at
    // ~1.
    archive_->conn().exec("DELETE FROM files; DELETE FROM chunks;").value();
    const fs::path a = log("a.jsonl");
    write_file(a, c.before);
    sync({ref(a)});
    const FileRow before = *row(a);

    write_file(a, c.after);
    const SyncStats s = sync({ref(a)});
    EXPECT_EQ(s.failures_total, 0u);
    std::string want;
    // The expected replay: each complete line of the new content at its offset, stripped as the
    // archive strips it.
    for (std::size_t at = 0, nl; (nl = c.after.find('\n', at)) != std::string::npos; at = nl + 1) {
      want += std::to_string(at) + ":" + stripped(std::string_view(c.after).substr(at, nl + 1 - at));
    }
    EXPECT_EQ(replay(a), want);
    expect_invariants(a);
    // first_ms carries over to the path even when the log is archived again from its start.
    EXPECT_EQ(row(a)->first_ms, before.first_ms);
    const fs::path earlier = a.string() + "~1";
    if (c.want_earlier.empty()) {
      EXPECT_FALSE(row(earlier));
      continue;
    }
    EXPECT_EQ(replay(earlier), c.want_earlier);
    expect_invariants(earlier);
    // The earlier generation is listed as gone, with the earlier content's size and the mtime 1000
    // that ref gives by default.
    EXPECT_EQ(*archive_->gone_files(),
              (std::vector<GoneFile>{{model::Agent::Claude, earlier.string(),
                                      static_cast<std::int64_t>(c.before.size()), 1000}}));
    // Again: a second earlier generation beside the first.
    write_file(a, "{}\n");
    sync({ref(a)});
    EXPECT_EQ(replay(earlier), c.want_earlier);
    // The second change moves the previous content, want, to ~2, while ~1 stays as it was.
    EXPECT_EQ(replay(a.string() + "~2"), want);
  }
}

TEST(EarlierPathTest, NamesAGenerationOfAJsonLinesLog) {
  // The generation number goes after the full name, extension included.
  EXPECT_EQ(earlier_path("/l/a.jsonl", 3), "/l/a.jsonl~3");
  // Only a positive decimal number after a trailing ~ on a .jsonl name counts; zero, an empty or
  // non-numeric suffix, another extension, or a ~ before the extension give nullopt.
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"/l/a.jsonl~3", 3}, {"/l/a.jsonl~12", 12}, {"/l/a.jsonl", std::nullopt}, {"/l/a.jsonl~", std::nullopt},
      {"/l/a.jsonl~0", std::nullopt}, {"/l/a.jsonl~1x", std::nullopt}, {"/l/a.json~1", std::nullopt},
      {"/l/a~1.jsonl", std::nullopt},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(earlier_generation(path), want) << path;
}

TEST_F(SyncTest, FailedCopyOfAShrunkFileKeepsTheOldOne) {
  const fs::path a = log("a.jsonl");
  write_file(a, "{\"old\":1}\n{\"old\":2}\n");
  sync({ref(a)});
  // Opens but cannot be read: a directory in the log's place.
  fs::remove(a);
  fs::create_directories(a);
  // Size 5 is below the 20 bytes already archived, so the log counts as shrunk and would be copied
  // again from its start.
  const SyncStats s = sync({adapters::FileRef{a, 5, 1000, model::Agent::Claude}});
  EXPECT_EQ(s.archived, 0u);
  ASSERT_EQ(s.failures_total, 1u);
  EXPECT_EQ(s.failures[0].file, a.string());
  // Opening succeeds but reading fails with EISDIR, and the reason names the read step.
  EXPECT_EQ(s.failures[0].reason, "read the log: " + os_error_text(EISDIR));
  EXPECT_EQ(replay(a), "0:{\"old\":1}\n10:{\"old\":2}\n");
  // The old copy keeps its 20 bytes and no ~1 generation is made.
  EXPECT_EQ(row(a)->archived_to, 20);
  EXPECT_FALSE(row(a.string() + "~1"));
}

// Lines that do not compress, each short enough to be kept as it is.
std::string noise_lines(std::size_t count, unsigned seed) {
  std::string out;
  std::uint64_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < count; ++i) {
    out += "{\"n\":\"";
    for (int j = 0; j < 900; ++j) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      // Each character comes from the top five bits of the state, so the lines hardly compress;
      // each line is 909 bytes, below the 1,024-byte stripping length.
      out += static_cast<char>('a' + (x >> 59));
    }
    out += "\"}\n";
  }
  return out;
}

// A full disk: every log whose copy did not fit is a failure with the
// reason, keeps its old copy and is archived by the next sync that has room.
TEST_F(SyncTest, AFullDiskFailsEachLogItStopped) {
  const fs::path a = log("a.jsonl"), b = log("b.jsonl");
  write_file(a, "{\"a\":1}\n");
  write_file(b, "{\"b\":1}\n");
  sync({ref(a), ref(b)});
  // The current page count becomes the cap, so any write that needs a new page fails.
  const std::int64_t pages = archive_->conn().query_i64("PRAGMA page_count")->value_or(0);
  ASSERT_TRUE(archive_->conn().exec("PRAGMA max_page_count=" + std::to_string(pages)));
  // 200 lines of 909 bytes go into each log, far more than the capped database can take.
  append_file(a, noise_lines(200, 1));
  append_file(b, noise_lines(200, 2));

  SyncStats s = sync({ref(a), ref(b)});
  EXPECT_EQ(s.archived, 0u);
  ASSERT_EQ(s.failures_total, 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Failures are listed in the order the files were given.
    EXPECT_EQ(s.failures[i].file, (i == 0 ? a : b).string());
    // The reason ends with SQLite's full-database message.
    EXPECT_TRUE(s.failures[i].reason.ends_with("database or disk is full")) << s.failures[i].reason;
  }
  // Neither log moves on: a keeps archived_to 8 and b keeps its one line.
  EXPECT_EQ(row(a)->archived_to, 8);
  EXPECT_EQ(replay(b), "0:{\"b\":1}\n");

  // Lifting the cap lets the next sync archive both logs in full.
  ASSERT_TRUE(archive_->conn().exec("PRAGMA max_page_count=1073741823"));
  s = sync({ref(a), ref(b)});
  EXPECT_EQ(s.failures_total, 0u);
  EXPECT_EQ(s.archived, 2u);
  EXPECT_EQ(row(a)->archived_to, static_cast<std::int64_t>(fs::file_size(a)));
}

TEST_F(SyncTest, GoneFilesAreCountedOnce) {
  const fs::path a = log("a.jsonl"), kept = log("kept.jsonl"), off = log("off.jsonl");
  for (const fs::path& p : {a, kept, off}) write_file(p, "{}\n");
  sync({ref(a), ref(kept), ref(off)});

  fs::remove(a);
  // Not discovered (its agent switched off) but still on disk: not gone.
  SyncStats s = sync({ref(kept)});
  // newly_gone counts only the change to gone, so the repeated sync below reports 0.
  EXPECT_EQ(s.newly_gone, 1u);
  EXPECT_EQ(row(a)->gone, 1);
  EXPECT_EQ(row(off)->gone, 0);
  // The gone entry keeps a's agent, path, last archived size 3 and mtime 1000.
  EXPECT_EQ(*archive_->gone_files(), (std::vector<GoneFile>{{model::Agent::Claude, a.string(), 3, 1000}}));
  EXPECT_EQ(sync({ref(kept)}).newly_gone, 0u);

  // Back again: the flag clears.
  write_file(a, "{}\n{}\n");
  s = sync({ref(a), ref(kept)});
  EXPECT_EQ(s.newly_gone, 0u);
  EXPECT_EQ(row(a)->gone, 0);
}

TEST_F(SyncTest, TwentyFifthChunkRepacks) {
  const fs::path a = log("a.jsonl"), other = log("other.jsonl");
  std::string want;
  std::uint64_t offset = 0;
  write_file(other, "{\"o\":1}\n");
  // Each sync adds one line and so one chunk; merged stays 0 while a has 24 chunks or fewer.
  for (int i = 0; i < 24; ++i) {
    const std::string line = "{\"i\":" + std::to_string(i) + "}\n";
    append_file(a, line);
    want += std::to_string(offset) + ":" + line;
    offset += line.size();
    EXPECT_EQ(sync({ref(a), ref(other)}).merged, 0u);
  }
  ASSERT_EQ(chunks(a).size(), 24u);
  append_file(a, "{\"last\":1}\n");
  want += std::to_string(offset) + ":{\"last\":1}\n";
  const SyncStats s = sync({ref(a), ref(other)});
  EXPECT_EQ(s.merged, 1u);
  EXPECT_EQ(s.archived, 1u);
  // The 24 lines total 10 * 8 + 14 * 9 = 206 bytes, so the single repacked chunk ends at 206 + 11
  // = 217 and holds 25 lines.
  EXPECT_EQ(chunks(a), (std::vector<ChunkRow>{{0, static_cast<std::int64_t>(offset + 11), 25}}));
  EXPECT_EQ(replay(a), want);
  expect_invariants(a);
  // Only the file that reached 25 chunks is repacked.
  EXPECT_EQ(chunks(other).size(), 1u);
}

// Damaged chunks, found while re-packing or in the last chunk of a grown
// log: reported once with their file, which is archived again from the log
// with every line; every other file still syncs, and so do later syncs.
TEST_F(SyncTest, DamagedChunkIsReportedOnceAndArchivedAgainFromTheLog) {
  struct Damage {
    std::string name;
    std::string sql;
    std::string reason;
  };
  const Damage damages[] = {
      {"bad frame", "UPDATE chunks SET data = x'00112233' WHERE path = ?1 AND start = 20",
       "archived chunk at 20: "},
      {"lengths that do not add up", "UPDATE chunks SET lens = x'05' WHERE path = ?1 AND start = 20",
       "archived chunk at 30: does not follow the chunk before it"},
      {"more lengths than lines", "UPDATE chunks SET lens = x'0a01' WHERE path = ?1 AND start = 20",
       "archived chunk at 20: lengths do not match its lines"},
      {"a gap", "UPDATE chunks SET start = 21 WHERE path = ?1 AND start = 20",
       "archived chunk at 21: does not follow the chunk before it"},
      {"the last chunk's frame", "UPDATE chunks SET data = x'00112233' WHERE path = ?1 AND start = 230",
       "archived chunk at 230: "},
  };
  // One builder is reused, reset to each chunk's start, 10 * i.
  ChunkBuilder chunk(0);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    archive_->conn().exec("DELETE FROM files; DELETE FROM chunks;").value();
    const fs::path a = log("a.jsonl"), b = log("b.jsonl"), gone = log("gone.jsonl");
    // Clearing the logs lets append_file build a from empty in each case.
    fs::remove_all(dir_ / "logs");
    write_file(gone, "{}\n");
    write_file(b, "{\"b\":1}\n");
    // gone.jsonl is archived now and removed before the damaged sync, to show that gone marking
    // still runs in that sync.
    sync({ref(b), ref(gone)});
    // 24 chunks of one 10-byte line each, as 24 syncs would have left them.
    for (int i = 0; i < 24; ++i) {
      const std::string line = "{\"i\":\"" + std::to_string(i % 10) + "\"}\n";
      append_file(a, line);
      chunk.reset(10 * i);
      // The second argument is the line's source length, here its own size because nothing is
      // stripped.
      ASSERT_TRUE(chunk.append(line, line.size()));
      const Chunk c = chunk.finish().value();
      // Rows go straight into chunks in column order: path, start, end, lines, data, lens.
      auto ins = archive_->conn().prepare("INSERT INTO chunks VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      ins->bind_all(a.string(), c.start, c.end, c.lines).bind_blob(5, c.data).bind_blob(6, c.lens);
      ASSERT_TRUE(ins->run());
    }
    // The files row claims all 240 bytes as archived, so the next sync treats a as grown by one
    // line.
    auto file = archive_->conn().prepare("INSERT INTO files (path, agent, archived_to) VALUES (?1, 'claude', 240)");
    file->bind(1, a.string());
    ASSERT_TRUE(file->run());
    auto st = archive_->conn().prepare(d.sql);
    st->bind(1, a.string());
    ASSERT_TRUE(st->run());

    fs::remove(gone);
    append_file(a, "{\"i\":\"x\"}\n");
    append_file(b, "{\"b\":2}\n");
    SyncStats s = sync({ref(a), ref(b)});
    ASSERT_EQ(s.failures_total, 1u);
    EXPECT_EQ(s.failures[0].file, a.string());
    // The reason names the chunk where the check failed; for the changed length list at 20, that
    // is the following chunk, at 30.
    EXPECT_TRUE(s.failures[0].reason.starts_with("damaged, archived again from the log: " + d.reason))
        << s.failures[0].reason;
    // Every line of the log is back, in chunks without a gap.
    std::string want;
    for (int i = 0; i < 24; ++i) want += std::to_string(10 * i) + ":{\"i\":\"" + std::to_string(i % 10) + "\"}\n";
    want += "240:{\"i\":\"x\"}\n";
    EXPECT_EQ(replay(a), want);
    expect_invariants(a);
    // 240 old bytes plus the new 10-byte line.
    EXPECT_EQ(row(a)->archived_to, 250);
    EXPECT_EQ(replay(b), "0:{\"b\":1}\n8:{\"b\":2}\n");
    EXPECT_EQ(row(gone)->gone, 1);

    // The sync after the rebuild archives a's next line with no failure.
    append_file(a, "{\"i\":\"y\"}\n");
    s = sync({ref(a), ref(b)});
    EXPECT_EQ(s.failures_total, 0u);
    EXPECT_EQ(s.archived, 1u);
  }
}

TEST_F(SyncTest, FixtureTreeKeepsTheChunkInvariants) {
  const fs::path tree = dir_ / "claude";
  fs::copy(testing::source_dir() / "core" / "src" / "adapters" / "testdata" / "real" / "claude", tree,
           fs::copy_options::recursive);
  std::vector<adapters::FileRef> files;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    // Every regular file is passed, whatever its extension.
    if (e.is_regular_file()) files.push_back(ref(e.path()));
  }
  const SyncStats s = sync(files);
  EXPECT_EQ(s.checked, 6u);
  EXPECT_EQ(s.archived, 6u);
  for (const adapters::FileRef& f : files) {
    // Only .jsonl files are compared line by line.
    if (f.path.extension() != ".jsonl") continue;
    SCOPED_TRACE(f.path.string());
    expect_invariants(f.path);
    // archived_to can reach the file size only if each fixture ends with a newline.
    EXPECT_EQ(row(f.path)->archived_to, static_cast<std::int64_t>(f.size));
    // Every line comes back, stripped, at its own offset.
    const std::string text = testing::read_file(f.path);
    std::string want;
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos;) {
      const std::size_t end = nl + 1;
      want += std::to_string(at) + ":" + stripped(std::string_view(text).substr(at, end - at));
      at = end;
    }
    EXPECT_EQ(replay(f.path), want);
  }
}

TEST_F(SyncTest, SyncAllReadsTheSwitchedOnAdapters) {
  const fs::path claude = dir_ / "claude";
  // CLAUDE_CONFIG_DIR and LUMIVORE_HOME name directories inside the temporary directory;
  // CODEX_HOME and XDG_DATA_HOME are unset.
  env_.set("CLAUDE_CONFIG_DIR", claude.string())
      .set("LUMIVORE_HOME", (dir_ / "home").string())
      .unset("CODEX_HOME")
      .unset("XDG_DATA_HOME");
  write_file(claude / "projects" / "p" / "s1.jsonl", "{}\n");
  write_file(claude / "projects" / "p" / "s2.jsonl", "{}\n{}\n");
  // The archive goes in a directory that does not exist yet.
  const fs::path path = dir_ / "other" / "archive.db";
  auto s = sync_all(path, {});
  ASSERT_TRUE(s) << s.error().to_string();
  // 9 bytes: 3 from s1 and 6 from s2.
  EXPECT_EQ(*s, (SyncStats{2, 2, 9, 0, 0}));
  // A read-only open sees the two files rows.
  EXPECT_EQ(Archive::open_ro(path)->size()->files, 2);
}

}  // namespace
}  // namespace lumivore_core::archive
