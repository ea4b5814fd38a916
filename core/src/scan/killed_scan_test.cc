// A scan killed at any point must leave an index that the next scan
// completes to exactly the rows a clean scan writes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "index/agents_off.h"
#include "index/writer.h"
#include "scan/scanner.h"
#include "scan/writer.h"
#include "testing/temp_env.h"

namespace lumivore_core::scan {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// Enough files for a bulk pass, each a session with usage and searchable text.
void write_corpus(const fs::path& projects) {
  for (int f = 0; f < static_cast<int>(kShrinkJobs) + 40; ++f) {
    std::string log;
    for (int i = 0; i < 30; ++i) {
      const std::string ts = "2025-03-0" + std::to_string(1 + f % 9) + "T10:" + std::to_string(10 + i) + ":00.000Z";
      const std::string id = "m" + std::to_string(f) + "_" + std::to_string(i);
      log += R"({"type":"user","cwd":"/work/p)" + std::to_string(f % 7) + R"(","timestamp":")" + ts +
             R"(","message":{"role":"user","content":"question )" + std::to_string(i) + " about widget" +
             std::to_string(f) + "\"}}\n";
      log += R"({"type":"assistant","timestamp":")" + ts + R"(","requestId":"r)" + id +
             R"(","message":{"model":"claude-opus-4-6","id":")" + id +
             R"(","usage":{"input_tokens":3,"output_tokens":5},"content":[{"type":"text","text":"answer )" +
             std::to_string(i) + " gadget\"}]}}\n";
    }
    testing::write_file(projects / ("-work-p" + std::to_string(f % 7)) / ("s" + std::to_string(f) + ".jsonl"), log);
  }
}

void scan_once(const fs::path& index_path) {
  auto scanner = Scanner::open(index_path);
  ASSERT_TRUE(scanner) << scanner.error().to_string();
  auto stats = scanner->scan({});
  ASSERT_TRUE(stats) << stats.error().to_string();
}

// Every stored row in a fixed order, the message ids left out (a re-written
// transcript may get new ones), and what the full-text index finds.
std::vector<std::string> dump(const fs::path& index_path) {
  auto writer = index::Writer::open(index_path);
  EXPECT_TRUE(writer) << writer.error().to_string();
  if (!writer) return {};
  sqlite::Connection& conn = writer->conn();
  EXPECT_TRUE(conn.exec("INSERT INTO messages_fts(messages_fts) VALUES('integrity-check')"));
  const char* queries[] = {
      "SELECT * FROM sessions ORDER BY key",
      "SELECT session_key, seq, ts, kind, name, text, detail, is_error, offset FROM messages ORDER BY 1, 2",
      "SELECT * FROM usage ORDER BY dedup_key",
      "SELECT path, agent, session_key, size, offset, state FROM files ORDER BY path",
      "SELECT m.session_key, m.seq FROM messages_fts f JOIN messages m ON m.id = f.rowid "
      "WHERE messages_fts MATCH 'gadget' ORDER BY 1, 2",
      "SELECT m.session_key, m.seq FROM messages_fts f JOIN messages m ON m.id = f.rowid "
      "WHERE messages_fts MATCH 'widget12' ORDER BY 1, 2",
  };
  std::vector<std::string> rows;
  for (const char* sql : queries) {
    auto stmt = conn.prepare(sql);
    EXPECT_TRUE(stmt) << sql;
    if (!stmt) continue;
    rows.push_back(sql);
    for (;;) {
      auto more = stmt->step();
      EXPECT_TRUE(more) << sql;
      if (!more || !*more) break;
      std::string row;
      for (int c = 0; c < stmt->column_count(); ++c) row += stmt->text(c) + "|";
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

TEST(KilledScanTest, NextScanCompletesAKilledOneToACleanScansRows) {
  TempDir dir;
  ScopedEnv env;
  env.unset_agent_folders()
      .set("LUMIVORE_HOME", (dir.path() / "home").string())
      .set("LUMIVORE_DATA_DIR", (dir.path() / "data").string())
      .set("CLAUDE_CONFIG_DIR", (dir.path() / "claude").string());
  index::set_agents_off({});
  write_corpus(dir.path() / "claude" / "projects");
  const fs::path killed = dir.path() / "killed" / "index.db";
  const fs::path clean = dir.path() / "clean" / "index.db";

  // Killed in a child, before this process starts any scan's threads. The
  // first kill comes before the scan could finish; the later ones land at
  // random points of what is left.
  std::mt19937 random(26);
  std::uniform_int_distribution<int> delay_ms(0, 150);
  int killed_mid_pass = 0;
  for (int round = 0; round < 6; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto scanner = Scanner::open(killed);
      if (scanner) (void)scanner->scan({});
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(round == 0 ? 5 : delay_ms(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++killed_mid_pass;
  }
  EXPECT_GT(killed_mid_pass, 0);

  scan_once(killed);
  scan_once(clean);
  const std::vector<std::string> want = dump(clean);
  ASSERT_GT(want.size(), kShrinkJobs * 60);
  EXPECT_EQ(dump(killed), want);
}

}  // namespace
}  // namespace lumivore_core::scan
