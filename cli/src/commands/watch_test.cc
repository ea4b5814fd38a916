/*
 * Tests call_line and new_call_lines on fixed calls, and runs watch from end to end on a temporary
 * Claude log tree. UtcTest pins TZ to UTC, so the clock columns are predictable, and rereads the
 * zone after TZ is restored. WatchTest also points the tool's home and the Claude config at the
 * temporary directory. In the watch tests, the pause callback drives the run: each call first
 * records what the previous round wrote, then appends log lines or changes the index for the next
 * round, and returns false to stop.
 */
#include "commands/watch.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>

#include "base/sqlite.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::index::RecentCall;
using lumivore_core::model::Agent;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace fs = std::filesystem;

// 2030-01-01T00:00:00Z
constexpr std::int64_t kBase = 1893456000000;

// TZ is UTC for the test; the zone is read again once it is restored.
class UtcTest : public ::testing::Test {
 protected:
  // tzset has to run after setting TZ, or localtime_r keeps using the zone it read before.
  void SetUp() override {
    env_.set("TZ", "UTC");
    ::tzset();
  }

 private:
  // Members are destroyed in reverse order of declaration, so this one, declared before env_, is
  // destroyed after env_ has put TZ back. Its tzset then reads the restored zone.
  struct ReadZone {
    ~ReadZone() { ::tzset(); }
  };
  ReadZone read_zone_;  // destroyed after env_

 protected:
  ScopedEnv env_;
};

using CallLineTest = UtcTest;

TEST_F(CallLineTest, ColumnsCountCharactersAndNeverCut) {
  const std::string blanks16(16, ' ');
  // 3723000 ms is 1 h 2 min 3 s, which shows as "01:02:03". The 15-character model takes one blank
  // of padding, and "myproject" takes 9 blanks to reach 18. The 22-character model keeps 15
  // characters plus "…". "项目名" is 3 characters but 9 bytes, so it gets 15 blanks. "codebuddy" is
  // longer than 6 and is kept whole. An empty model becomes 16 blanks, and the 27-character
  // project keeps 17 characters plus "…".
  const std::pair<RecentCall, std::string> cases[] = {
      {{kBase + 3723000, Agent::Claude, "claude-sonnet-4", "myproject", 1200, 300, 5000, 0.01234},
       "01:02:03  claude claude-sonnet-4  myproject" + std::string(9, ' ') +
           " in     1200 out     300 cache      5000  $0.0123\n"},
      {{kBase + 86399000, Agent::Codex, "gpt-5.1-codex-max-2025", "项目名", 123456789, 0, 0, 12.5},
       "23:59:59  codex  gpt-5.1-codex-m… 项目名" + std::string(15, ' ') +
           " in 123456789 out       0 cache         0  $12.5000\n"},
      {{kBase, Agent::CodeBuddy, "", "a-project-name-that-is-long", 1, 2, 3, 0},
       "00:00:00  codebuddy " + blanks16 + " a-project-name-th… in        1 out       2 cache         3  $0.0000\n"},
  };
  for (const auto& [call, want] : cases) EXPECT_EQ(call_line(call), want) << call.model;
}

TEST_F(CallLineTest, OnlyCallsNewerThanTheCursorOldestFirst) {
  auto call = [](std::int64_t second) {
    return RecentCall{kBase + second * 1000, Agent::Claude, "m", "p", 0, 0, 0, 0};
  };
  const std::vector<RecentCall> newest_first = {call(5), call(4), call(3), call(2)};
  // With the cursor at 3 s, only the calls at 4 s and 5 s are newer. They print in that order, and
  // the cursor moves to 5 s.
  std::int64_t cursor = kBase + 3000;
  EXPECT_EQ(new_call_lines(newest_first, cursor), call_line(call(4)) + call_line(call(5)));
  EXPECT_EQ(cursor, kBase + 5000);
  // A call at the cursor's time is never printed; nothing new leaves it.
  EXPECT_EQ(new_call_lines(newest_first, cursor), "");
  EXPECT_EQ(cursor, kBase + 5000);
  // An empty span prints nothing and leaves the cursor alone.
  EXPECT_EQ(new_call_lines({}, cursor), "");
}

// Builds one assistant record line for the Claude log. Its timestamp is `second` seconds after
// kBase in UTC, and its request and message ids come from `id`, so each call gets its own ids.
std::string claude_call(int id, std::int64_t second) {
  char ts[32];
  const std::time_t t = static_cast<std::time_t>(kBase / 1000 + second);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(ts, sizeof ts, "%Y-%m-%dT%H:%M:%SZ", &tm);
  const std::string n = std::to_string(id);
  return R"({"type":"assistant","timestamp":")" + std::string(ts) + R"(","requestId":"r)" + n +
         R"(","message":{"id":"m)" + n +
         R"(","model":"claude-sonnet-4","content":[{"type":"text","text":"hi"}],)"
         R"("usage":{"input_tokens":10,"output_tokens":5}}})"
         "\n";
}

class WatchTest : public UtcTest {
 protected:
  void SetUp() override {
    UtcTest::SetUp();
    // Clears CODEX_HOME and XDG_DATA_HOME as well, so the runner's own settings do not change what
    // the scan reads.
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("CLAUDE_CONFIG_DIR", (dir_ / "claude").string())
        .unset("CODEX_HOME")
        .unset("XDG_DATA_HOME");
  }

  fs::path log_() const { return dir_ / "claude" / "projects" / "p" / "s1.jsonl"; }

  TempDir dir_;
};

// The time column of each printed line.
std::vector<std::string> times(const std::string& out) {
  // Takes the first 8 characters of each line, the "HH:MM:SS" column that call_line puts first.
  std::vector<std::string> t;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t nl = out.find('\n', at);
    t.push_back(out.substr(at, 8));
    at = nl == std::string::npos ? out.size() : nl + 1;
  }
  return t;
}

TEST_F(WatchTest, PrintsEachNewCallOnceAndAtMostFiftyARound) {
  using lumivore_core::testing::append_file;
  append_file(log_(), R"({"type":"user","timestamp":"2030-01-01T00:00:00Z","cwd":"/work/proj",)"
                      R"("message":{"content":"go"}})"
                      "\n");
  // The first pass indexes this call at 1 s, so the cursor starts at 1 s and this call is never
  // printed.
  append_file(log_(), claude_call(1, 1));
  const fs::path out_path = dir_ / "out";
  std::FILE* out = std::fopen(out_path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::vector<std::string> rounds;
  std::size_t printed = 0;
  int round = 0;
  auto result = watch(dir_ / "data" / "index.db", out, stderr, [&] {
    // What the previous round printed.
    std::fflush(out);
    const std::string all = lumivore_core::testing::read_file(out_path);
    // The first callback comes before any round has printed, so it records nothing. The three
    // later callbacks record rounds 0 to 2.
    if (round > 0) rounds.push_back(all.substr(printed));
    printed = all.size();
    switch (round++) {
      case 0:
        // A call at the cursor's time is never printed.
        append_file(log_(), claude_call(2, 5) + claude_call(3, 1));
        return true;
      case 1:
        // 52 calls at 60 to 111 s. Only the 50 newest are read, so the round prints 62 s to 111 s,
        // that is 00:01:02 to 00:01:51.
        for (int i = 0; i < 52; ++i) append_file(log_(), claude_call(100 + i, 60 + i));
        return true;
      case 2:
        // Nothing is appended, so the round that follows prints nothing.
        return true;
      default:
        return false;
    }
  });
  std::fclose(out);
  ASSERT_TRUE(result) << result.error().to_string();
  ASSERT_EQ(rounds.size(), 3u);
  EXPECT_EQ(times(rounds[0]), (std::vector<std::string>{"00:00:05"}));
  // The project column reads "proj" for the user record's cwd of /work/proj.
  EXPECT_NE(rounds[0].find("  claude claude-sonnet-4  proj"), std::string::npos) << rounds[0];
  const std::vector<std::string> fifty = times(rounds[1]);
  ASSERT_EQ(fifty.size(), 50u);
  EXPECT_EQ(fifty.front(), "00:01:02");
  EXPECT_EQ(fifty.back(), "00:01:51");
  EXPECT_EQ(rounds[2], "");
}

// A full disk does not end the watch: the failure is reported once, and the
// calls it held back print once the index takes writes again.
TEST_F(WatchTest, AFullDiskIsReportedAndTheWatchGoesOn) {
  using lumivore_core::testing::append_file;
  append_file(log_(), R"({"type":"user","timestamp":"2030-01-01T00:00:00Z","cwd":"/work/proj",)"
                      R"("message":{"content":"go"}})"
                      "\n");
  const fs::path index = dir_ / "data" / "index.db";
  const fs::path out_path = dir_ / "out", err_path = dir_ / "err";
  std::FILE* out = std::fopen(out_path.c_str(), "w");
  std::FILE* err = std::fopen(err_path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  // Opens its own read-write connection to the index, so the test can change the schema between
  // rounds.
  const auto exec = [&](const char* sql) {
    auto conn = lumivore_core::sqlite::Connection::open(index, SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec(sql));
  };
  std::vector<std::string> reports;
  int round = 0;
  auto result = watch(index, out, err, [&] {
    std::fflush(err);
    reports.push_back(lumivore_core::testing::read_file(err_path));
    switch (round++) {
      case 0:
        // A trigger that fails every insert into messages with the disk-full message makes each
        // scan pass fail with an error the watch retries.
        exec("CREATE TRIGGER full BEFORE INSERT ON messages "
             "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END;");
        // The log had only a user record before this, so the index holds no call and the cursor
        // starts at 0.
        append_file(log_(), claude_call(1, 5));
        return true;
      case 1:
      case 2:
        return true;
      case 3:
        exec("DROP TRIGGER full");
        return true;
      default:
        return false;
    }
  });
  std::fclose(out);
  std::fclose(err);
  ASSERT_TRUE(result) << result.error().to_string();
  const std::string report = "watch: the scan failed, trying again: database or disk is full\n";
  // The first read is empty, because the first pass succeeded. Three failed passes show a single
  // report, since the text repeats. After the trigger is dropped, the next pass succeeds and adds
  // the "indexing again" line.
  EXPECT_EQ(reports, (std::vector<std::string>{"", report, report, report, report + "watch: indexing again\n"}));
  // The call held back by the failing passes prints once, after the pass that succeeds.
  EXPECT_EQ(times(lumivore_core::testing::read_file(out_path)), (std::vector<std::string>{"00:00:05"}));
}

TEST_F(WatchTest, FailureToOpenTheIndexEndsTheWatch) {
  // A regular file sits where the index's directory would go, so opening the index fails.
  lumivore_core::testing::write_file(dir_ / "blocker", "a file, not a directory");
  bool paused = false;
  auto result = watch(dir_ / "blocker" / "index.db", stdout, stderr, [&] { return paused = true; });
  EXPECT_FALSE(result);
  // The open fails before the first pause, so the callback never runs.
  EXPECT_FALSE(paused);
}

}  // namespace
}  // namespace lumivore_cli
