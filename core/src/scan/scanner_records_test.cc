// Damaged records through a whole scan: what of them reaches the index, and
// what the pass reports about the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sqlite.h"
#include "scan/scanner.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::scan {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// Every agent's folder inside the test's own directory.
class ScannerRecordsTest : public ::testing::Test {
 protected:
  // Points the home, the data folder and each agent's folder into the test's directory, so
  // discovery sees only the logs a case writes.
  ScannerRecordsTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("CLAUDE_CONFIG_DIR", (dir_ / "claude").string())
        .set("CODEX_HOME", (dir_ / "codex").string())
        .set("KIMI_CODE_HOME", (dir_ / "kimi").string())
        .set("XDG_CONFIG_HOME", (dir_ / "config").string())
        .set("XDG_DATA_HOME", (dir_ / "xdg").string());
    // Removed rather than set, so values inherited from the running environment cannot reach the
    // scan.
    for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_HOME", "QW_DATA_DIR", "CODEBUDDY_CONFIG_DIR", "DSH_HOME",
                             "PI_CODING_AGENT_DIR", "PI_CODING_AGENT_SESSION_DIR", "PI_CONFIG_DIR"})
      env_.unset(name);
  }

  // One scan; the rows of `sql` and the reasons the pass gave.
  struct Outcome {
    // The query's result as one text, one line per row with its fields joined by '|', as the
    // expected values show.
    std::string rows;
    std::vector<std::string> reasons;
  };
  // Opens a fresh scanner on the data folder each time. Damaged lines must leave errors at 0 and
  // show only as failure reasons, collected here in their order.
  Outcome scan(const std::string& sql) {
    auto scanner = Scanner::open(dir_ / "data" / "index.db");
    EXPECT_TRUE(scanner) << scanner.error().to_string();
    if (!scanner) return {};
    auto stats = scanner->scan({});
    EXPECT_TRUE(stats) << stats.error().to_string();
    Outcome out{testing::sql_rows(scanner->writer().conn(), sql), {}};
    if (stats) {
      EXPECT_EQ(stats->errors, 0u);
      for (const ScanFailure& f : stats->failures) out.reasons.push_back(f.reason);
    }
    return out;
  }

  // Declared before env_, so the variables pointing into the directory are restored before the
  // directory goes.
  TempDir dir_;
  ScopedEnv env_;
};

// Ordered by session and then by sequence, so a case's rows compare as one text.
constexpr std::string_view kRows = "SELECT kind, ifnull(name, ''), text FROM messages ORDER BY session_key, seq";
constexpr std::string_view kUsage =
    "SELECT input, output, cache_read, reasoning, ts FROM usage ORDER BY dedup_key";

// A record holding an integer beyond 64 bits keeps every other field; counts
// no call has read as 0 and mark their line; lines that are not JSON are
// counted, white space alone is not.
TEST_F(ScannerRecordsTest, DamagedRecordsKeepTheirOtherFieldsAndAreCounted) {
  // One record with an integer past 64 bits both in a tool input and in the cache count. The
  // expected rows keep the text and the tool name, give the input's number as null and the cache
  // count as 0.
  const std::string claude_assistant =
      R"({"type":"assistant","timestamp":"2025-01-02T03:04:05.000Z","requestId":"r1","message":{"id":"m1","model":"claude-opus-4",)"
      R"("content":[{"type":"text","text":"thirty factorial"},{"type":"tool_use","id":"t1","name":"Calc","input":{"n":265252859812191058636308480000000}}],)"
      R"("usage":{"input_tokens":3,"output_tokens":5,"cache_read_input_tokens":100000000000000000000000}}})";
  const std::string codex_meta =
      R"({"timestamp":"2025-01-02T03:04:01.000Z","type":"session_meta","payload":{"id":"s1","cwd":"/w","source":"cli"}})";
  // The reasoning count is 2^64, one past the unsigned 64-bit range. The expected row keeps input
  // and output, gives reasoning 0 and reports no reason.
  const std::string codex_tokens =
      R"({"timestamp":"2025-01-02T03:04:06.000Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":10},)"
      R"("last_token_usage":{"input_tokens":10,"output_tokens":2,"reasoning_output_tokens":18446744073709551616}},)"
      R"("rate_limits":{"primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1735800000}}}})";
  // The cache count has 20 digits. The expected row gives it 0 and takes ts 120 straight from the
  // record's time.
  const std::string kimi_step =
      R"({"type":"context.append_loop_event","time":120,"event":{"type":"step.end","messageId":"m7","usage":{"inputOther":10,"output":5,"inputCacheRead":99999999999999999999}}})";
  struct Case {
    std::string name;
    fs::path log;
    std::string text;
    std::string sql;
    std::string rows;
    std::vector<std::string> reasons;
  };
  // In the four-record case, out-of-range counts read as 0 while 10^12 itself is kept, and the
  // record dated past 9999 gives no usage row and leaves the session's time at the third record's;
  // the pass reports 3 damaged lines. In the non-JSON case, the plain text and the record followed
  // by a NUL are the 2 damaged lines, and the empty and white-space lines are not counted.
  const std::vector<Case> cases = {
      {"claude: a big integer in a tool input and in a count", dir_ / "claude/projects/p/s1.jsonl",
       claude_assistant + "\n", std::string(kRows),
       "assistant||thirty factorial\ntool_call|Calc|{\"n\":null}\n", {}},
      {"claude: the usage of that record", dir_ / "claude/projects/p/s1.jsonl", claude_assistant + "\n",
       std::string(kUsage), "3|5|0|0|1735787045000\n", {}},
      {"codex: reasoning of 2^64 tokens", dir_ / "codex/sessions/2025/01/02/rollout-2025-01-02T03-04-01-s1.jsonl",
       codex_meta + "\n" + codex_tokens + "\n", std::string(kUsage), "10|2|0|0|1735787046000\n", {}},
      {"codex: the quota sample of that record",
       dir_ / "codex/sessions/2025/01/02/rollout-2025-01-02T03-04-01-s1.jsonl", codex_meta + "\n" + codex_tokens + "\n",
       "SELECT used_percent, window_minutes FROM quota_samples", "12.5|300\n", {}},
      {"kimi: a 20-digit cache count", dir_ / "kimi/sessions/g1/s1/agents/main/wire.jsonl", kimi_step + "\n",
       std::string(kUsage), "10|5|0|0|120\n", {}},
      {"claude: counts below 0 and above 10^12, and a time past the year 9999",
       dir_ / "claude/projects/p/s2.jsonl",
       R"({"type":"assistant","timestamp":"2025-01-02T03:04:05.000Z","requestId":"r1","message":{"id":"m1","usage":{"input_tokens":9223372036854775807,"output_tokens":4}}})"
       "\n"
       R"({"type":"assistant","timestamp":"2025-01-02T03:04:06.000Z","requestId":"r2","message":{"id":"m2","usage":{"input_tokens":1000000000000,"output_tokens":-1}}})"
       "\n"
       R"({"type":"assistant","timestamp":"2025-01-02T03:04:07.000Z","requestId":"r3","message":{"id":"m3","usage":{"input_tokens":7,"output_tokens":1000000000001}}})"
       "\n"
       R"({"type":"assistant","timestamp":"9999-12-31T23:30:00.000-01:00","requestId":"r4","message":{"id":"m4","usage":{"input_tokens":1}}})"
       "\n",
       "SELECT 'usage', input, output, ts FROM usage UNION ALL SELECT 'session', 0, 0, updated_at FROM sessions "
       "ORDER BY 1, 4",
       "session|0|0|1735787047000\nusage|0|4|1735787045000\nusage|1000000000000|0|1735787046000\n"
       "usage|7|0|1735787047000\n",
       {"3 damaged lines"}},
      {"lines that are not JSON", dir_ / "claude/projects/p/s3.jsonl",
       std::string("not json\n\n  \r\n{\"type\":\"user\"}") + '\0' + "\n" +
           R"({"type":"user","timestamp":"2025-01-02T03:04:05.000Z","message":{"role":"user","content":"still read"}})" +
           "\n",
       std::string(kRows), "user||still read\n", {"2 damaged lines"}},
      {"an escaped NUL is stored as U+FFFD", dir_ / "claude/projects/p/s4.jsonl",
       R"({"type":"user","timestamp":"2025-01-02T03:04:05.000Z","message":{"role":"user","content":"a\u0000b"}})"
       "\n",
       "SELECT text, hex(text) FROM messages", "a\xEF\xBF\xBD" "b|61EFBFBD62\n", {}},
  };
  // Each case starts with no index and no agent folders. Several cases write the same log path and
  // would otherwise resume from the previous case's rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    fs::remove_all(dir_ / "claude");
    fs::remove_all(dir_ / "codex");
    fs::remove_all(dir_ / "kimi");
    testing::write_file(c.log, c.text);
    const Outcome got = scan(c.sql);
    EXPECT_EQ(got.rows, c.rows);
    EXPECT_EQ(got.reasons, c.reasons);
  }
}

// A Cursor conversation whose store record holds a big integer is indexed
// with the rest of its fields.
TEST_F(ScannerRecordsTest, CursorComposerWithABigIntegerIsIndexed) {
  // The store sits under XDG_CONFIG_HOME, which the fixture points into the test's directory.
  const fs::path db = dir_ / "config/Cursor/User/globalStorage/state.vscdb";
  fs::create_directories(db.parent_path());
  {
    auto conn = sqlite::Connection::open(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(conn) << conn.error().to_string();
    // The two rows are a conversation record naming one bubble and that bubble itself, each
    // holding a count past 64 bits.
    ASSERT_TRUE(conn->exec("CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB)"));
    ASSERT_TRUE(conn->exec(
        R"(INSERT INTO cursorDiskKV VALUES ('composerData:c1', '{"name":"Big","createdAt":1000,"lastUpdatedAt":2000,)"
        R"("contextTokensUsed":123456789012345678901234567890,"fullConversationHeadersOnly":[{"bubbleId":"b1","type":1}]}'),)"
        R"(('bubbleId:c1:b1', '{"text":"hello","tokenCount":{"inputTokens":99999999999999999999999}}'))"));
  }
  // The session is indexed under its conversation id c1 with its name as the title, despite both
  // oversized counts.
  const Outcome got = scan("SELECT key, ai_title FROM sessions");
  EXPECT_EQ(got.rows, "cursor:c1|Big\n");
  EXPECT_EQ(got.reasons, std::vector<std::string>{});
}

}  // namespace
}  // namespace lumivore_core::scan
