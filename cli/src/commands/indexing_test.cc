#include "commands/indexing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "cli_process_test.h"
#include "base/sqlite.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace fs = std::filesystem;

// The built tool over the real Claude Code fixtures, with a home and a data
// directory of its own.
class IndexingCommandTest : public ::testing::Test {
 protected:
  IndexingCommandTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("CLAUDE_CONFIG_DIR", fixtures().string())
        .unset("LUMIVORE_DB")
        .unset("QW_DB")
        .unset("CODEX_HOME")
        .unset("XDG_DATA_HOME");
  }

  static fs::path fixtures() { return lumivore_core::testing::agent_fixtures("claude"); }
  fs::path index() const { return dir_ / "data" / "index.db"; }

  std::int64_t count(const std::string& sql) {
    auto conn = lumivore_core::sqlite::Connection::open(index(), SQLITE_OPEN_READONLY);
    EXPECT_TRUE(conn);
    return conn->query_i64(sql)->value_or(-1);
  }

  TempDir dir_;
  ScopedEnv env_;
};

// What "scan" wrote to stderr: the progress texts (each after a "\r"),
// then the summary's counts and the index line.
struct ScanOutput {
  std::vector<std::string> progress;
  unsigned long long discovered = 0, parsed = 0, errors = 0, messages = 0, usage = 0;
  std::string elapsed;
  std::string index_line;
  bool ok = false;
};

ScanOutput read_scan_output(const std::string& err) {
  ScanOutput out;
  const std::size_t first_nl = err.find('\n');
  if (first_nl == std::string::npos) return out;
  std::string_view progress(err.data(), first_nl);
  while (!progress.empty()) {
    if (progress[0] != '\r') return out;
    progress.remove_prefix(1);
    const std::size_t next = progress.find('\r');
    out.progress.emplace_back(progress.substr(0, next));
    progress.remove_prefix(next == std::string_view::npos ? progress.size() : next);
  }
  const std::size_t second_nl = err.find('\n', first_nl + 1);
  if (second_nl == std::string::npos || err.back() != '\n') return out;
  const std::string summary = err.substr(first_nl + 1, second_nl - first_nl - 1);
  out.index_line = err.substr(second_nl + 1, err.size() - second_nl - 2);
  char elapsed[64] = {};
  int end = 0;
  const int n = std::sscanf(summary.c_str(), "%llu files discovered, %llu parsed (%llu errors): %llu messages, %llu usage rows in %63s%n",
                            &out.discovered, &out.parsed, &out.errors, &out.messages, &out.usage, elapsed, &end);
  out.elapsed = elapsed;
  out.ok = n == 6 && static_cast<std::size_t>(end) == summary.size();
  return out;
}

// One decimal and a unit: "39.4ms", "1.2s".
bool is_elapsed(const std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 2 > text.size()) return false;
  const std::string unit = text.substr(dot + 2);
  return std::isdigit(static_cast<unsigned char>(text[dot + 1])) &&
         (unit == "s" || unit == "ms" || unit == "µs" || unit == "ns");
}

TEST_F(IndexingCommandTest, ScanFillsTheIndexAndASecondScanParsesNothing) {
  ASSERT_TRUE(fs::exists(fixtures())) << "no fixtures at " << fixtures();
  const auto first = testing::run_cli({"scan"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "");
  const ScanOutput a = read_scan_output(first.err);
  ASSERT_TRUE(a.ok) << first.err;
  ASSERT_GE(a.progress.size(), 2u);
  EXPECT_EQ(a.progress.front(), "parsed 0/3 files");
  EXPECT_EQ(a.progress.back(), "parsed 3/3 files");
  EXPECT_EQ(a.discovered, 3u);
  EXPECT_EQ(a.parsed, 3u);
  EXPECT_EQ(a.errors, 0u);
  EXPECT_TRUE(is_elapsed(a.elapsed)) << a.elapsed;
  // A fresh index holds every message the pass reported, and the usage rows
  // of responses streamed as several records only once.
  EXPECT_EQ(static_cast<std::int64_t>(a.messages), count("SELECT count(*) FROM messages"));
  EXPECT_GT(static_cast<std::int64_t>(a.usage), count("SELECT count(*) FROM usage"));
  EXPECT_GT(count("SELECT count(*) FROM usage"), 0);
  // The size is read while the scanner still holds the index, its latest
  // pages perhaps still in the write-ahead log.
  EXPECT_TRUE(a.index_line.starts_with("index: " + index().string() + " (")) << a.index_line;
  EXPECT_TRUE(a.index_line.ends_with(" MB)")) << a.index_line;
  EXPECT_EQ(count("SELECT count(*) FROM sessions WHERE key = 'claude:4d5611e5-241a-462a-8d15-5122611a9569' "
                  "AND kind = 'main'"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM sessions WHERE parent_key = "
                  "'claude:4d5611e5-241a-462a-8d15-5122611a9569' AND kind = 'subagent'"),
            2);

  const auto second = testing::run_cli({"scan"});
  ASSERT_EQ(second.status, 0) << second.err;
  const ScanOutput b = read_scan_output(second.err);
  ASSERT_TRUE(b.ok) << second.err;
  // No job: no progress line at all, and the summary's line feed comes first.
  EXPECT_TRUE(b.progress.empty());
  EXPECT_EQ(b.discovered, 3u);
  EXPECT_EQ(b.parsed + b.errors + b.messages + b.usage, 0u);
}

TEST_F(IndexingCommandTest, ScanThatCannotOpenTheIndexFails) {
  lumivore_core::testing::write_file(dir_ / "blocker", "a file, not a directory");
  env_.set("LUMIVORE_DB", (dir_ / "blocker" / "index.db").string());
  const auto run = testing::run_cli({"scan"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
  EXPECT_TRUE(run.err.ends_with("\n"));
}

TEST_F(IndexingCommandTest, PathsMarksEachRootAndOpensNothing) {
  const auto run = testing::run_cli({"paths"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  std::string_view rest = run.out;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    ASSERT_NE(nl, std::string_view::npos);
    lines.emplace_back(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "data   " + (dir_ / "data").string());
  EXPECT_EQ(lines[1], "index  " + index().string());
  const std::string claude_mark = fs::exists(fixtures() / "projects") ? "✓" : "·";
  EXPECT_EQ(lines[2], claude_mark + " claude    " + (fixtures() / "projects").string());
  // Every other agent's roots lie in the empty home.
  for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with("· ")) << lines[i];
  EXPECT_FALSE(fs::exists(index()));
}

}  // namespace
}  // namespace lumivore_cli
