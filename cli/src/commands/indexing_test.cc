#include "commands/indexing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "cli_process_test.h"
#include "archive/archive.h"
#include "base/sqlite.h"
#include "scan/lock.h"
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

// On a terminal the progress line comes first and the summary's line feed
// ends it; elsewhere there is no progress line.
ScanOutput read_scan_output(std::string err, bool terminal = false) {
  ScanOutput out;
  if (!terminal) {
    if (err.starts_with('\r') || err.starts_with('\n')) return out;
    err.insert(0, "\n");
  }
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
  char word[8] = {};
  const int n = std::sscanf(summary.c_str(), "%llu files discovered, %llu parsed (%llu %7[a-z]): %llu messages, %llu usage rows in %63s%n",
                            &out.discovered, &out.parsed, &out.errors, word, &out.messages, &out.usage, elapsed, &end);
  out.elapsed = elapsed;
  out.ok = n == 7 && static_cast<std::size_t>(end) == summary.size() &&
           std::string_view(word) == (out.errors == 1 ? "error" : "errors");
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
  // Not a terminal: no progress line.
  EXPECT_TRUE(a.progress.empty());
  EXPECT_EQ(a.discovered, 3u);
  EXPECT_EQ(a.parsed, 3u);
  EXPECT_EQ(a.errors, 0u);
  EXPECT_TRUE(is_elapsed(a.elapsed)) << a.elapsed;
  // A fresh index holds every message and usage row the pass reported: a
  // response streamed as several records is one row already in the parse.
  EXPECT_EQ(static_cast<std::int64_t>(a.messages), count("SELECT count(*) FROM messages"));
  EXPECT_EQ(static_cast<std::int64_t>(a.usage), count("SELECT count(*) FROM usage"));
  EXPECT_GT(count("SELECT count(*) FROM usage"), 0);
  // The size is read while the scanner still holds the index, its pages
  // moved out of the write-ahead log first: the 3 MB session is not 0 MB.
  EXPECT_EQ(a.index_line, "index: " + index().string() + " (" +
                              std::to_string(std::lround(static_cast<double>(fs::file_size(index())) / 1e6)) + " MB)");
  EXPECT_GT(fs::file_size(index()), 500'000u);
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
  EXPECT_TRUE(b.progress.empty());
  EXPECT_EQ(b.discovered, 3u);
  EXPECT_EQ(b.parsed + b.errors + b.messages + b.usage, 0u);
}

// On a terminal the progress line rewrites itself and the summary's line
// feed ends it; a scan that finds nothing says where to look.
TEST_F(IndexingCommandTest, ScanOnATerminalShowsProgressAndAnEmptyScanPointsToPaths) {
  const auto run = testing::run_cli_on_terminal({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  const ScanOutput a = read_scan_output(run.err, true);
  ASSERT_TRUE(a.ok) << run.err;
  ASSERT_GE(a.progress.size(), 2u);
  EXPECT_EQ(a.progress.front(), "parsed 0/3 files");
  EXPECT_EQ(a.progress.back(), "parsed 3/3 files");
  EXPECT_EQ(a.parsed, 3u);
  EXPECT_EQ(run.err.find("no agent logs found"), std::string::npos);

  const std::string hint = "no agent logs found: `lumivore-cli paths` shows where each agent's logs are looked for\n";
  env_.set("CLAUDE_CONFIG_DIR", (dir_ / "nothing").string());
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "file");
    const auto empty = terminal ? testing::run_cli_on_terminal({"scan"}) : testing::run_cli({"scan"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(empty.err.starts_with(terminal ? "\n0 files discovered" : "0 files discovered")) << empty.err;
    EXPECT_TRUE(empty.err.ends_with(hint)) << empty.err;
    EXPECT_EQ(empty.err.find('\r'), std::string::npos) << empty.err;
  }
}

// A second scan while one runs waits for it (saying so on a terminal), then
// runs its own incremental pass instead of failing on the busy index.
TEST_F(IndexingCommandTest, ScanWaitsForARunningScanAndThenDoesItsOwnPass) {
  fs::create_directories(index().parent_path());
  std::optional<lumivore_core::scan::ScanLock> lock(lumivore_core::scan::ScanLock::acquire(index(), nullptr).value());
  bool released_after_notice = false;
  const auto run = testing::run_cli_on_terminal({"scan"}, [&](const std::string& err) {
    if (lock && err.find("waiting for another scan\n") != std::string::npos) {
      released_after_notice = true;
      lock.reset();
    }
  });
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(released_after_notice) << run.err;
  ASSERT_TRUE(run.err.starts_with("waiting for another scan\n")) << run.err;
  const ScanOutput a = read_scan_output(run.err.substr(std::string("waiting for another scan\n").size()), true);
  ASSERT_TRUE(a.ok) << run.err;
  EXPECT_EQ(a.parsed, 3u);
  EXPECT_EQ(a.errors, 0u);
}

// A broken settings file is a warning, not a failure: the scan goes on.
TEST_F(IndexingCommandTest, ABrokenSettingsFileIsAWarning) {
  lumivore_core::testing::write_file(dir_ / "data" / "settings.json", "{\"agents_off\": [\"claude\"],}");
  const auto run = testing::run_cli({"scan"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.starts_with("[settings] " + (dir_ / "data" / "settings.json").string() +
                                  ": parse error at line 1, column 27: "))
      << run.err;
  EXPECT_EQ(run.err.find("Error:"), std::string::npos) << run.err;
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

// Overwrites the index from its third page on, its header left whole.
void damage_pages(const fs::path& index) {
  std::string bytes = lumivore_core::testing::read_file(index);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (std::size_t i = 2 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  lumivore_core::testing::write_file(index, bytes);
}

// A damaged index, a file that is no database and another application's
// database: every command names the file, and the index says how to build
// it again.
TEST_F(IndexingCommandTest, DamagedIndexIsNamedWithHowToRebuildIt) {
  const std::string rebuild = "Error: the index " + index().string() +
                              " is damaged: delete it and run `lumivore-cli scan` to build it again (the logs and "
                              "the archive hold everything it held)\n";
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string first_line;  // of every command's error
  };
  const Case cases[] = {
      {"damaged pages",
       [&] {
         ASSERT_EQ(testing::run_cli({"scan"}).status, 0);
         // As a pass killed while it wrote leaves it.
         auto conn = lumivore_core::sqlite::Connection::open(index(), SQLITE_OPEN_READWRITE);
         ASSERT_TRUE(conn->exec("PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO meta VALUES ('pass_open', '1')"));
         conn = lumivore_core::sqlite::Connection::open(index(), SQLITE_OPEN_READONLY);
         ASSERT_TRUE(conn->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
         damage_pages(index());
       },
       rebuild},
      {"random bytes",
       [&] {
         std::string noise(64 * 1024, '\0');
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 253);
         lumivore_core::testing::write_file(index(), noise);
       },
       rebuild},
      {"another application's database",
       [&] {
         fs::create_directories(index().parent_path());
         auto conn = lumivore_core::sqlite::Connection::open(index(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         ASSERT_TRUE(conn->exec("CREATE TABLE sessions (id INTEGER PRIMARY KEY, title TEXT)"));
       },
       "Error: " + index().string() +
           " is not a Lumivore index: it holds another application's tables (user_version 0); left untouched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    c.make();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"scan"}, {"sessions", "--all"}, {"search", "hello"}, {"stats"}, {"turns", "claude:x"}}) {
      SCOPED_TRACE(args[0]);
      const auto run = testing::run_cli(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.err.starts_with(c.first_line)) << run.err;
    }
  }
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
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "data   " + (dir_ / "data").string());
  EXPECT_EQ(lines[1], "       (set by $LUMIVORE_DATA_DIR)");
  EXPECT_EQ(lines[2], "index  " + index().string());
  const std::string claude_mark = fs::exists(fixtures() / "projects") ? "✓" : "·";
  EXPECT_EQ(lines[3], claude_mark + " claude    " + (fixtures() / "projects").string());
  // Every other agent's roots lie in the empty home.
  for (std::size_t i = 4; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with("· ")) << lines[i];
  EXPECT_FALSE(fs::exists(index()));
}

// An empty variable stands for no value, never for the working directory:
// every path lies in the home.
TEST_F(IndexingCommandTest, EmptyFolderVariablesCountAsUnset) {
  const fs::path home = dir_ / "home";
  env_.set("LUMIVORE_HOME", "").set("QW_HOME", "").set("HOME", home.string());
  for (const char* name : {"LUMIVORE_DATA_DIR", "QW_DATA_DIR", "LUMIVORE_DB", "QW_DB", "XDG_DATA_HOME",
                           "XDG_CONFIG_HOME", "CLAUDE_CONFIG_DIR", "CODEX_HOME", "KIMI_CODE_HOME",
                           "CODEBUDDY_CONFIG_DIR", "DSH_HOME", "PI_CONFIG_DIR", "PI_CODING_AGENT_DIR",
                           "PI_CODING_AGENT_SESSION_DIR"}) {
    env_.set(name, "");
  }
  const auto run = testing::run_cli({"paths"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("data   " + (home / ".local/share/Lumivore").string() + "\n")) << run.out;
  std::string_view rest = run.out;
  for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1)) {
    const std::string_view line = rest.substr(0, nl);
    if (line.starts_with("       (")) continue;
    const std::size_t slash = line.find('/');
    ASSERT_NE(slash, std::string_view::npos) << line;
    EXPECT_TRUE(line.substr(slash).starts_with(home.string() + "/")) << line;
  }
}

// Without a data directory variable: the XDG place, or the earlier one
// while it is the only one; the index follows it.
TEST_F(IndexingCommandTest, PathsShowsWhichDataDirectoryAndWhy) {
  env_.unset("LUMIVORE_DATA_DIR").unset("QW_DATA_DIR");
  struct Case {
    bool earlier_exists;
    bool xdg_exists;
    bool earlier_expected;
  };
  int n = 0;
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    const fs::path home = dir_ / ("home" + std::to_string(++n));
    env_.set("LUMIVORE_HOME", home.string());
    const fs::path xdg = home / ".local" / "share" / "Lumivore";
    const fs::path earlier = home / "Library" / "Application Support" / "Lumivore";
    if (c.earlier_exists) fs::create_directories(earlier);
    if (c.xdg_exists) fs::create_directories(xdg);
    const fs::path expected = c.earlier_expected ? earlier : xdg;
    const std::string reason = c.earlier_expected ? "(the earlier ~/Library/Application Support/Lumivore, kept while " +
                                                        xdg.string() + " does not exist)"
                                                  : "(the default, ~/.local/share/Lumivore)";
    const auto run = testing::run_cli({"paths"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("data   " + expected.string() + "\n       " + reason + "\nindex  " +
                                    (expected / "index.db").string() + "\n"))
        << run.out;
    // The run's first-run settings land in the chosen directory alone.
    EXPECT_TRUE(fs::exists(expected / "settings.json"));
    EXPECT_EQ(fs::exists(xdg), !c.earlier_expected);
  }
}

// A scan of a fresh data directory with one log that cannot be read: the
// summary counts it and the next lines name it and say why; the user's
// analyses store is not created.
TEST(ScanFailuresTest, ABrokenLogIsNamedWithItsReason) {
  TempDir dir;
  ScopedEnv env;
  env.set("HOME", (dir / "home").string())
      .set("LUMIVORE_HOME", (dir / "home").string())
      .set("LUMIVORE_DATA_DIR", (dir / "data").string())
      .set("CLAUDE_CONFIG_DIR", (dir / "claude").string())
      .unset("LUMIVORE_DB")
      .unset("QW_DB");
  const fs::path good = dir / "claude/projects/p/good.jsonl";
  lumivore_core::testing::write_file(
      good, R"({"type":"user","cwd":"/w","timestamp":"2025-01-02T03:04:05.000Z","message":{"role":"user","content":"hi"}})"
            "\n");
  // A log that exists only in the archive, whose archived chunk is corrupt.
  const std::string gone = (dir / "claude/projects/p/gone.jsonl").string();
  {
    auto archive = lumivore_core::archive::Archive::open(dir / "data/archive.db");
    ASSERT_TRUE(archive) << archive.error().to_string();
    auto file = archive->conn().prepare(
        "INSERT INTO files (path, agent, archived_to, mtime, gone) VALUES (?1, 'claude', 2, 5, 1)");
    file->bind(1, gone);
    ASSERT_TRUE(file->run());
    auto chunk = archive->conn().prepare(
        "INSERT INTO chunks (path, start, end, lines, data, lens) VALUES (?1, 0, 2, 1, x'6e6f74207a737464', x'02')");
    chunk->bind(1, gone);
    ASSERT_TRUE(chunk->run());
  }
  const auto run = testing::run_cli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("2 files discovered, 1 parsed (1 error)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\n1 log not read whole:\n  " + gone + ": decompress archived chunk: "), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "data/analyses.db"));
}

}  // namespace
}  // namespace lumivore_cli
