#include "commands/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "cli_process_test.h"
#include "base/sqlite.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace fs = std::filesystem;

// The built tool over a copy of the committed real Claude Code logs, which
// the test may delete, with a home and a data directory of its own.
class ArchiveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fixtures(), logs(), fs::copy_options::recursive);
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("CLAUDE_CONFIG_DIR", logs().string())
        .unset("LUMIVORE_DB")
        .unset("QW_DB")
        .unset("CODEX_HOME")
        .unset("XDG_DATA_HOME");
  }

  static fs::path fixtures() {
    return lumivore_core::testing::source_dir() / "core" / "src" / "adapters" / "testdata" / "real" / "claude";
  }
  fs::path logs() const { return dir_ / "claude"; }
  fs::path index() const { return dir_ / "data" / "index.db"; }
  fs::path archive_db() const { return dir_ / "data" / "archive.db"; }

  // Every session, message and usage row of the index.
  std::string index_rows() {
    auto conn = lumivore_core::sqlite::Connection::open(index(), SQLITE_OPEN_READONLY);
    EXPECT_TRUE(conn);
    using lumivore_core::testing::sql_rows;
    return sql_rows(*conn, "SELECT * FROM sessions ORDER BY key") +
           sql_rows(*conn, "SELECT session_key, seq, ts, kind, name, text, detail, is_error, offset FROM messages "
                           "ORDER BY session_key, seq") +
           sql_rows(*conn, "SELECT * FROM usage ORDER BY dedup_key");
  }

  TempDir dir_;
  ScopedEnv env_;
};

// What "archive" wrote to stderr: on a terminal the progress texts (each
// after a "\r") and the line feed that ends them, then the summary line.
struct ArchiveOutput {
  std::vector<std::string> progress;
  std::smatch summary;
  std::string summary_line;
};

ArchiveOutput read_archive_output(std::string err, bool terminal = false) {
  ArchiveOutput out;
  if (!terminal) {
    if (err.find('\r') != std::string::npos) out.progress.emplace_back("unexpected: " + err);
    err.insert(0, "\n");
  }
  const std::size_t nl = err.find('\n');
  if (nl == std::string::npos) return out;
  std::string_view progress(err.data(), nl);
  while (!progress.empty() && progress[0] == '\r') {
    progress.remove_prefix(1);
    const std::size_t next = progress.find('\r');
    out.progress.emplace_back(progress.substr(0, next));
    progress.remove_prefix(next == std::string_view::npos ? progress.size() : next);
  }
  if (!progress.empty()) out.progress.emplace_back("unexpected: " + std::string(progress));
  out.summary_line = err.substr(nl + 1);
  return out;
}

const std::regex kSummary(R"((\d+) logs checked, (\d+) archived \((\d+) MB read\), (\d+) merged, )"
                          R"((\d+) newly gone in \d+\.\d(s|ms|µs|ns)\n)");
const std::regex kSize(R"(archive: (\d+) files \((\d+) gone\) · (\d+) MB of logs stored in (\d+) MB )"
                       R"(\((\d+) chunks\) · (.*)\n)");

TEST_F(ArchiveCommandTest, VanishedLogsComeBackFromTheArchive) {
  ASSERT_EQ(testing::run_cli({"scan"}).status, 0);
  const std::string first = index_rows();
  ASSERT_NE(first.find("claude:f1227e58-50ad-43d4-9980-a373def6acd6/"), std::string::npos);  // a sub-agent

  auto run = testing::run_cli_on_terminal({"archive"});
  ASSERT_EQ(run.status, 0) << run.err;
  ArchiveOutput out = read_archive_output(run.err, true);
  // Six logs; the other files beside them are no JSON Lines logs.
  std::vector<std::string> progress;
  for (int i = 0; i <= 6; ++i) progress.push_back("archiving " + std::to_string(i) + "/6 files");
  EXPECT_EQ(out.progress, progress);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out.summary_line, m, kSummary)) << out.summary_line;
  EXPECT_EQ(m[1], "6");
  EXPECT_EQ(m[2], "6");
  EXPECT_EQ(m[3], "1");  // about 1.1 MB of logs
  EXPECT_EQ(m[4], "0");
  EXPECT_EQ(m[5], "0");
  ASSERT_TRUE(std::regex_match(run.out, m, kSize)) << run.out;
  EXPECT_EQ(m[1], "6");
  EXPECT_EQ(m[2], "0");
  EXPECT_EQ(m[3], "1");
  EXPECT_EQ(m[5], "6");
  EXPECT_EQ(m[6], archive_db().string());

  fs::remove_all(logs() / "projects");
  run = testing::run_cli({"archive"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Not a terminal: no progress line at all.
  out = read_archive_output(run.err);
  // Nothing to copy: no progress line, the summary all the same.
  EXPECT_TRUE(out.progress.empty());
  ASSERT_TRUE(std::regex_match(out.summary_line, m, kSummary)) << out.summary_line;
  EXPECT_EQ(m[1], "0");
  EXPECT_EQ(m[5], "6");
  ASSERT_TRUE(std::regex_match(run.out, m, kSize)) << run.out;
  EXPECT_EQ(m[1], "6");
  EXPECT_EQ(m[2], "6");

  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(index().string() + suffix);
  run = testing::run_cli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("6 files discovered, 6 parsed (0 errors)"), std::string::npos) << run.err;
  EXPECT_EQ(index_rows(), first);
}

// A write that fails (here every new chunk, as on a full disk) is an error:
// each log it stopped is listed with the reason, the run ends with status
// 1, and the next run with room archives them.
TEST_F(ArchiveCommandTest, FailedWritesAreErrors) {
  ASSERT_EQ(testing::run_cli({"archive"}).status, 0);
  {
    auto conn = lumivore_core::sqlite::Connection::open(archive_db(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec("CREATE TRIGGER full BEFORE INSERT ON chunks "
                           "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END;"));
  }
  const fs::path grown = logs() / "projects" / "-work-p" / "grown.jsonl";
  lumivore_core::testing::write_file(grown, "{\"type\":\"user\"}\n");
  auto run = testing::run_cli({"archive"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("\n1 archive error:\n  " + grown.string() + ": database or disk is full\n"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.err.ends_with("Error: the archive is not complete: 1 archive error (listed above)\n")) << run.err;

  {
    auto conn = lumivore_core::sqlite::Connection::open(archive_db(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(conn->exec("DROP TRIGGER full"));
  }
  run = testing::run_cli({"archive"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::smatch m;
  const ArchiveOutput out = read_archive_output(run.err);
  ASSERT_TRUE(std::regex_match(out.summary_line, m, kSummary)) << out.summary_line;
  EXPECT_EQ(m[2], "1");
}

TEST_F(ArchiveCommandTest, ArchiveThatCannotBeOpenedFails) {
  lumivore_core::testing::write_file(dir_ / "blocker", "a file, not a directory");
  env_.set("LUMIVORE_DB", (dir_ / "blocker" / "index.db").string());
  const auto run = testing::run_cli({"archive"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
}

}  // namespace
}  // namespace lumivore_cli
