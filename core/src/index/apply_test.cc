/*
 * Tests the batch writer end to end: each test opens a Writer on a fresh index.db in its own
 * temporary directory, builds FileDelta values with the small helpers below, applies them as
 * batches and compares whole query results. sql_rows prints each row as its columns joined by '|'
 * with a trailing newline, and NULL for a null value, so expectations read as exact table dumps.
 * RefreshAutoTest adds helpers for main sessions, reopening the index and running refresh_auto
 * against ai_scratch::dirs, so the automatic flags can be checked after each batch. The last test
 * checks own_run_clause alone on an in-memory database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ai_scratch.h"
#include "index/writer.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::index {
namespace {

using model::Agent;
using model::FileDelta;
using model::MsgKind;
using model::MsgRow;
using model::UsageRow;
using testing::sql_rows;

// A delta for `key` with Claude as agent and size and offset of 10; an empty key makes apply_delta
// skip everything but the quota and file rows.
FileDelta delta(std::string key, std::string path = "/logs/a.jsonl") {
  FileDelta d;
  d.path = std::move(path);
  d.agent = Agent::Claude;
  d.key = std::move(key);
  d.size = 10;
  d.offset = 10;
  return d;
}

MsgRow msg(MsgKind kind, std::string text) {
  MsgRow m;
  m.kind = kind;
  m.text = std::move(text);
  return m;
}

// The timestamp 1000 and model "m" show up in the stored rows the usage tests compare; output,
// reasoning and the cache counts keep their defaults.
UsageRow usage(std::string dedup_key, std::int64_t input) {
  UsageRow u;
  u.dedup_key = std::move(dedup_key);
  u.ts = 1000;
  u.model = "m";
  u.input = input;
  return u;
}

// Plan "pro", a 300-minute window and resets_at 77 are the fixed values the quota test reads back.
model::Quota quota(std::int64_t ts, double used) {
  model::Quota q;
  q.ts = ts;
  q.plan = "pro";
  q.used_percent = used;
  q.window_minutes = 300;
  q.resets_at = 77;
  return q;
}

class ApplyTest : public ::testing::Test {
 protected:
  // Each test gets a new temporary directory, so the index starts empty and no rows or pending
  // tables leak from one test into the next.
  void SetUp() override {
    auto opened = Writer::open(dir_ / "index.db");
    ASSERT_TRUE(opened) << opened.error().to_string();
    db_.emplace(std::move(opened).value());
  }

  void apply(std::vector<FileDelta> batch) {
    auto r = db_->apply(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  sqlite::Connection& conn() { return db_->conn(); }
  std::string rows(std::string_view sql) { return sql_rows(conn(), sql); }
  // Messages whose text the full-text index finds for `word`.
  std::string fts(std::string_view word) {
    // The join from rowid to messages.id means a hit also proves the FTS row points at a live
    // message row; `word` is spliced into the SQL text, so callers pass plain words only.
    return rows("SELECT m.seq, m.kind FROM messages_fts f JOIN messages m ON m.id = f.rowid "
                "WHERE messages_fts MATCH '" + std::string(word) + "' ORDER BY m.seq");
  }

  testing::TempDir dir_;
  std::optional<Writer> db_;
};

// The delta carries a message and a usage row, yet with an empty key none of them is written; the
// quota, its sample and the file row still are, the file row with an empty session_key.
TEST_F(ApplyTest, DeltaWithoutSessionWritesOnlyQuotaAndFileRow) {
  FileDelta d = delta("");
  d.messages.push_back(msg(MsgKind::User, "hello there"));
  d.usage.push_back(usage("c:1", 5));
  d.quota = quota(100, 12.5);
  d.quota_samples.push_back(quota(100, 12.5));
  apply({d});
  EXPECT_EQ(rows("SELECT (SELECT count(*) FROM sessions), (SELECT count(*) FROM messages), "
                 "(SELECT count(*) FROM usage)"),
            "0|0|0\n");
  EXPECT_EQ(rows("SELECT agent, ts, plan, used_percent, window_minutes, resets_at FROM quota"),
            "claude|100|pro|12.5|300|77\n");
  EXPECT_EQ(rows("SELECT agent, ts, used_percent FROM quota_samples"), "claude|100|12.5\n");
  EXPECT_EQ(rows("SELECT path, agent, session_key, size, offset FROM files"), "/logs/a.jsonl|claude||10|10\n");
}

// Ten alternating user and assistant messages give ten FTS hits. The full replace then deletes the
// FTS rows before the messages and resets both counters, so they read 1|0 rather than 6|5, seq
// restarts at 0 because no message is left, the tool call gets no FTS row, and usage stays.
TEST_F(ApplyTest, FullReplaceClearsTranscriptAndFullTextButKeepsUsage) {
  FileDelta first = delta("claude:a");
  for (int i = 0; i < 10; ++i) first.messages.push_back(msg(i % 2 ? MsgKind::Assistant : MsgKind::User, "stale words"));
  first.user_msgs = 5;
  first.assistant_msgs = 5;
  first.usage.push_back(usage("c:1", 5));
  apply({first});
  ASSERT_EQ(rows("SELECT count(*) FROM messages_fts WHERE messages_fts MATCH 'stale'"), "10\n");

  FileDelta again = delta("claude:a");
  again.full_replace = true;
  again.messages = {msg(MsgKind::User, "fresh question"), msg(MsgKind::ToolCall, "fresh tool")};
  again.user_msgs = 1;
  apply({again});
  EXPECT_EQ(rows("SELECT seq, kind, text FROM messages ORDER BY seq"), "0|user|fresh question\n1|tool_call|fresh tool\n");
  EXPECT_EQ(fts("stale"), "");
  EXPECT_EQ(fts("fresh"), "0|user\n");
  EXPECT_EQ(rows("SELECT user_msgs, assistant_msgs FROM sessions"), "1|0\n");
  EXPECT_EQ(rows("SELECT dedup_key FROM usage"), "c:1\n");
}

// seq is max(seq)+1 per session: a writes 0 and 1, b in the same batch 2, c in a later batch 3.
// Counters add up: user 1+0+1=2, assistant 1+1+0=2, since b copies a's assistant count.
TEST_F(ApplyTest, SequenceNumbersContinueAcrossDeltasAndBatches) {
  FileDelta a = delta("claude:a");
  a.messages = {msg(MsgKind::User, "one"), msg(MsgKind::Assistant, "two")};
  a.user_msgs = 1;
  a.assistant_msgs = 1;
  FileDelta b = a;
  b.messages = {msg(MsgKind::Thinking, "three")};
  b.user_msgs = 0;
  apply({a, b});
  FileDelta c = delta("claude:a");
  c.messages = {msg(MsgKind::User, "four")};
  c.user_msgs = 1;
  apply({c});
  EXPECT_EQ(rows("SELECT seq, text FROM messages ORDER BY id"), "0|one\n1|two\n2|three\n3|four\n");
  EXPECT_EQ(rows("SELECT user_msgs, assistant_msgs FROM sessions"), "2|2\n");
}

// Only the two kinds is_indexed accepts get an FTS row; every kind still gets a message row and a
// seq.
TEST_F(ApplyTest, OnlyUserAndAssistantMessagesAreFullTextIndexed) {
  FileDelta d = delta("claude:a");
  d.messages = {msg(MsgKind::User, "alpha"),      msg(MsgKind::Assistant, "bravo"),
                msg(MsgKind::Thinking, "charlie"), msg(MsgKind::ToolCall, "delta"),
                msg(MsgKind::ToolResult, "echo"),  msg(MsgKind::Meta, "foxtrot")};
  apply({d});
  EXPECT_EQ(rows("SELECT seq, kind FROM messages ORDER BY seq"),
            "0|user\n1|assistant\n2|thinking\n3|tool_call\n4|tool_result\n5|meta\n");
  EXPECT_EQ(fts("alpha"), "0|user\n");
  EXPECT_EQ(fts("ALPHA"), "0|user\n");  // case-insensitive trigrams
  EXPECT_EQ(fts("bravo"), "1|assistant\n");
  for (const char* word : {"charlie", "delta", "echo", "foxtrot"}) EXPECT_EQ(fts(word), "") << word;
}

// The second message leaves ts, name and detail unset and they store NULL, while is_error and
// offset come out as 0.
TEST_F(ApplyTest, MessageColumnsKeepAbsentValuesAsNull) {
  FileDelta d = delta("claude:a");
  MsgRow full = msg(MsgKind::ToolResult, "out");
  full.ts = 1234;
  full.name = "Bash";
  full.detail = "exit 1";
  full.is_error = true;
  full.offset = 4096;
  d.messages = {full, msg(MsgKind::Meta, "bare")};
  apply({d});
  EXPECT_EQ(rows("SELECT session_key, seq, ts, kind, name, text, detail, is_error, offset FROM messages ORDER BY seq"),
            "claude:a|0|1234|tool_result|Bash|out|exit 1|1|4096\n"
            "claude:a|1|NULL|meta|NULL|bare|NULL|0|0\n");
}

// On the second batch c:1 conflicts: its output and reasoning are both 0, not above the stored 0,
// so the update's WHERE fails and input 10 and effort "high" stay; c:2 is new and stores an empty
// effort.
TEST_F(ApplyTest, UsageIsDeduplicatedAcrossBatches) {
  FileDelta d = delta("claude:a");
  d.usage = {usage("c:1", 10)};
  d.usage[0].effort = "high";
  apply({d});
  d.usage = {usage("c:1", 99), usage("c:2", 20)};
  apply({d});
  EXPECT_EQ(rows("SELECT dedup_key, session_key, agent, input, effort FROM usage ORDER BY dedup_key"),
            "c:1|claude:a|claude|10|high\nc:2|claude:a|claude|20|\n");
}

// A streamed response's final record comes after the first one was stored:
// its output and reasoning raise the stored call; nothing else changes, and
// smaller counts never lower it.
TEST_F(ApplyTest, StoredCallTakesTheLargerOutputAndReasoning) {
  // Each case first stores output 7 and reasoning 3 with input 10, then applies the same dedup key
  // with input 99, ts 2000 and the case's counts.
  struct Case {
    std::int64_t output, reasoning;
    const char* stored;  // input|output|reasoning|ts
  };
  // 1502 raises output and keeps reasoning at max(3, 0) = 3; 1 and 0 are both smaller, so nothing
  // changes; 40 raises reasoning while output stays max(7, 7) = 7. Input and ts never change.
  const Case cases[] = {
      {1502, 0, "10|1502|3|1000\n"},
      {1, 0, "10|7|3|1000\n"},
      {7, 40, "10|7|40|1000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Clearing usage first makes every case start from the same stored call.
    ASSERT_TRUE(conn().exec("DELETE FROM usage"));
    FileDelta d = delta("claude:a");
    d.usage = {usage("c:1", 10)};
    d.usage[0].output = 7;
    d.usage[0].reasoning = 3;
    apply({d});
    d.usage[0].input = 99;
    d.usage[0].ts = 2000;
    d.usage[0].output = c.output;
    d.usage[0].reasoning = c.reasoning;
    apply({d});
    EXPECT_EQ(rows("SELECT input, output, reasoning, ts FROM usage"), c.stored);
  }
}

// The quota row is replaced only when the new ts is at least the stored one, so ts 50 is ignored
// and the second ts-100 reading replaces the first. The samples are inserted with OR IGNORE, so
// the second ts-100 reading is dropped there and 10.0 stays.
TEST_F(ApplyTest, NewerQuotaWinsAndSamplesKeepTheirFirstReading) {
  struct Case {
    std::int64_t ts;
    double used;
    const char* stored;
  };
  const Case cases[] = {
      {100, 10, "100|10.0\n"},
      {50, 90, "100|10.0\n"},   // older: ignored
      {100, 20, "100|20.0\n"},  // as new: replaces
      {200, 30, "200|30.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ts);
    FileDelta d = delta("");
    d.quota = quota(c.ts, c.used);
    d.quota_samples = {quota(c.ts, c.used)};
    apply({d});
    EXPECT_EQ(rows("SELECT ts, used_percent FROM quota"), c.stored);
  }
  EXPECT_EQ(rows("SELECT ts, used_percent FROM quota_samples ORDER BY ts"), "50|90.0\n100|10.0\n200|30.0\n");
}

// Three deltas for one key trace the upsert column by column, including the file path, which is
// always replaced.
TEST_F(ApplyTest, SessionRowFollowsTheUpsertRules) {
  const char* kRow =
      "SELECT native_id, parent_key, kind, custom_title, ai_title, first_prompt, project_path, git_branch, model, "
      "source, created_at, updated_at, user_msgs, assistant_msgs, file_path, auto FROM sessions";
  FileDelta a = delta("claude:a", "/logs/1.jsonl");
  a.project_path = "/p1";
  a.created_at = 200;
  a.updated_at = 300;
  a.kind = model::SessionKind::Subagent;
  a.custom_title = "t1";
  a.model = "m1";
  a.user_msgs = 1;
  apply({a});
  // Absent optionals bind NULL: the column defaults stand in.
  EXPECT_EQ(rows(kRow), "|NULL|subagent|t1|||/p1|NULL|m1|NULL|200|300|1|0|/logs/1.jsonl|0\n");

  // native_id and first_prompt fill because they were empty; kind is absent, so subagent stays;
  // created_at takes min(200, 100) = 100, updated_at max(300, 250) = 300; the assistant count adds
  // 2.
  FileDelta b = delta("claude:a", "/logs/2.jsonl");
  b.native_id = "n2";
  b.first_prompt = "hello";
  b.project_path = "/p2";  // not relocated: the stored path stays
  b.created_at = 100;
  b.updated_at = 250;
  b.git_branch = "main";
  b.parent_key = "claude:p";
  b.ai_title = "ai";
  b.assistant_msgs = 2;
  apply({b});
  EXPECT_EQ(rows(kRow), "n2|claude:p|subagent|t1|ai|hello|/p1|main|m1|NULL|100|300|1|2|/logs/2.jsonl|0\n");

  // n3 and "bye" are ignored because n2 and "hello" are already stored; relocated lets /p3 replace
  // /p1; auto stays 0 because only refresh_auto writes it.
  FileDelta c = delta("claude:a", "/logs/2.jsonl");
  c.native_id = "n3";
  c.first_prompt = "bye";
  c.project_path = "/p3";
  c.relocated = true;
  c.custom_title = "t3";
  c.kind = model::SessionKind::Main;
  c.source = "exec";
  c.updated_at = 400;
  apply({c});
  EXPECT_EQ(rows(kRow), "n2|claude:p|main|t3|ai|hello|/p3|main|m1|exec|100|400|1|2|/logs/2.jsonl|0\n");
}

// A bare delta stores kind main, empty prompt and zero times. A later created_at of 500 fills the
// 0 instead of taking min(0, 500) = 0, while an absent updated_at leaves max(0, 0) = 0.
TEST_F(ApplyTest, EmptyStoredTimesAndPromptsAreFilledByTheFirstKnownValue) {
  apply({delta("claude:a")});
  EXPECT_EQ(rows("SELECT first_prompt, created_at, updated_at, kind FROM sessions"), "|0|0|main\n");
  FileDelta d = delta("claude:a");
  d.created_at = 500;
  d.first_prompt = "first";
  apply({d});
  EXPECT_EQ(rows("SELECT first_prompt, created_at, updated_at FROM sessions"), "first|500|0\n");
}

// 250 new deltas plus a copy of `before` with offset 999 make 251 deltas; the trigger makes the
// files insert for 199.jsonl, the last statement of the 200th delta, abort.
TEST_F(ApplyTest, FailureInTheTwoHundredthDeltaLeavesNoRowOfTheBatch) {
  FileDelta before = delta("claude:before", "/logs/before.jsonl");
  before.messages = {msg(MsgKind::User, "kept words")};
  apply({before});
  const char* kCounts =
      "SELECT (SELECT count(*) FROM sessions), (SELECT count(*) FROM messages), (SELECT count(*) FROM usage), "
      "(SELECT count(*) FROM quota), (SELECT count(*) FROM quota_samples), (SELECT group_concat(offset) FROM files)";
  const std::string counts = rows(kCounts);

  std::vector<FileDelta> batch;
  for (int i = 0; i < 250; ++i) {
    FileDelta d = delta("claude:s" + std::to_string(i), "/logs/" + std::to_string(i) + ".jsonl");
    d.messages = {msg(MsgKind::User, "batch words")};
    d.usage = {usage("c:" + std::to_string(i), 1)};
    d.quota = quota(i, 1);
    d.quota_samples = {quota(i, 1)};
    batch.push_back(std::move(d));
  }
  batch.push_back(before);
  batch.back().offset = 999;
  // The 200th delta's last statement fails, after its other rows were written.
  ASSERT_TRUE(conn().exec("CREATE TEMP TRIGGER boom BEFORE INSERT ON main.files WHEN NEW.path = '/logs/199.jsonl' "
                          "BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
  // The counts, the files offsets and the FTS hits must match the state before the batch, which
  // shows apply's transaction rolled back every row, the FTS rows included.
  auto r = db_->apply(batch);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "boom");
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(rows(kCounts), counts);
  EXPECT_EQ(fts("batch"), "");
  EXPECT_EQ(fts("kept"), "0|user\n");

  ASSERT_TRUE(conn().exec("DROP TRIGGER temp.boom"));
  // Without the trigger the same batch goes through: 250 new file rows plus `before`'s row, now
  // updated to offset 999.
  apply(batch);
  EXPECT_EQ(rows("SELECT count(*), sum(offset = 999) FROM files"), "251|1\n");
}

class RefreshAutoTest : public ApplyTest {
 protected:
  // A main session typed by a person, unless the test says otherwise.
  FileDelta main_session(const std::string& key, const std::string& prompt, const std::string& project = "/p") {
    FileDelta d = delta(key, "/logs/" + key + ".jsonl");
    d.first_prompt = prompt;
    d.project_path = project;
    d.user_msgs = 1;
    return d;
  }
  // group_concat over no rows yields NULL, which is why an empty flag set reads "NULL\n".
  std::string auto_keys() { return rows("SELECT group_concat(key, ' ') FROM (SELECT key FROM sessions WHERE auto = 1 ORDER BY key)"); }
  // The old Writer is destroyed before the file is opened again, as a new command-line scan would
  // do.
  void reopen() {
    db_.reset();
    auto opened = Writer::open(dir_ / "index.db");
    ASSERT_TRUE(opened) << opened.error().to_string();
    db_.emplace(std::move(opened).value());
  }
  // Returns the number of flags refresh_auto changed, or -1 after recording the failure.
  std::int64_t refresh() {
    auto n = db_->refresh_auto(ai_scratch::dirs);
    EXPECT_TRUE(n) << n.error().to_string();
    return n.value_or(-1);
  }
};

// Removing digits gives all these prompts one prefix, but the other project and the Codex session
// fall in other groups, so the /p group has only four.
TEST_F(RefreshAutoTest, FiveRepeatedPromptsMarkABatchAndFourDoNot) {
  for (int i = 1; i <= 4; ++i) apply({main_session("claude:" + std::to_string(i), "nightly report " + std::to_string(i))});
  // Same words in another project or by another agent do not count.
  apply({main_session("claude:other", "nightly report 5", "/elsewhere")});
  FileDelta codex = main_session("codex:x", "nightly report 6");
  codex.agent = Agent::Codex;
  apply({codex});
  EXPECT_EQ(refresh(), 0);
  EXPECT_EQ(auto_keys(), "NULL\n");

  // A fifth prompt in (claude, /p) reaches the threshold; the group is pending, so all five are
  // flagged. The sixth changes only its own flag, since rows already at 1 are not rewritten, and
  // the next refresh finds nothing pending.
  apply({main_session("claude:5", "nightly report 20250105")});
  EXPECT_EQ(refresh(), 5);
  EXPECT_EQ(auto_keys(), "claude:1 claude:2 claude:3 claude:4 claude:5\n");
  apply({main_session("claude:6", "nightly report 99")});
  EXPECT_EQ(refresh(), 1);
  EXPECT_EQ(refresh(), 0);  // only changed flags are written
}

// TMPDIR points at a symlink, so the scratch directory can be spelled through the link or through
// the real directory; both spellings must count as own AI runs.
TEST_F(RefreshAutoTest, SourceMissingPromptsAndOwnAiRunsMarkSessions) {
  testing::TempDir tmp;
  std::filesystem::create_directory(tmp / "real");
  std::filesystem::create_directory_symlink(tmp / "real", tmp / "link");
  testing::ScopedEnv env;
  env.set("TMPDIR", (tmp / "link").string());
  const std::string scratch_name = ai_scratch::dir().filename().string();

  FileDelta sdk = main_session("claude:sdk", "a");
  sdk.source = "sdk-py";
  FileDelta silent = main_session("claude:silent", "b");
  silent.user_msgs = 0;
  FileDelta plain_dir = main_session("claude:ai1", "c", (tmp / "link" / scratch_name).string());
  FileDelta canonical_dir = main_session("claude:ai2", "d", (tmp / "real" / scratch_name).string());
  // A subagent is never flagged, even with source exec and no user message.
  FileDelta sub = main_session("claude:sub", "e");
  sub.kind = model::SessionKind::Subagent;
  sub.source = "exec";
  sub.user_msgs = 0;
  FileDelta person = main_session("claude:person", "f");
  person.source = "cli";
  apply({sdk, silent, plain_dir, canonical_dir, sub, person});
  EXPECT_EQ(refresh(), 4);
  EXPECT_EQ(auto_keys(), "claude:ai1 claude:ai2 claude:sdk claude:silent\n");

  // Recomputed both ways: a user message later turns the flag off again.
  FileDelta spoke = delta("claude:silent", "/logs/claude:silent.jsonl");
  spoke.user_msgs = 1;
  apply({spoke});
  EXPECT_EQ(refresh(), 1);
  EXPECT_EQ(auto_keys(), "claude:ai1 claude:ai2 claude:sdk\n");
}

// After the first refresh, the hand-set flag on claude:alone stays because the later batches put
// neither its key nor its group into the pending tables.
TEST_F(RefreshAutoTest, LaterRefreshesLookOnlyAtWhatTheBatchesTouched) {
  for (int i = 1; i <= 5; ++i) apply({main_session("claude:" + std::to_string(i), "nightly report " + std::to_string(i))});
  apply({main_session("claude:alone", "something else", "/other")});
  EXPECT_EQ(refresh(), 5);
  // A flag that disagrees with the rule, on a session no batch touches
  // again, is left as it is: the first refresh was the last to look at it.
  ASSERT_TRUE(conn().exec("UPDATE sessions SET auto = 1 WHERE key = 'claude:alone'"));
  apply({main_session("claude:new", "a person typed this", "/third")});
  EXPECT_EQ(refresh(), 0);
  EXPECT_EQ(auto_keys(), "claude:1 claude:2 claude:3 claude:4 claude:5 claude:alone\n");

  // A session that moves leaves four behind in its old group: all of them
  // are looked at again and turn back.
  FileDelta moved = main_session("claude:5", "", "/moved");
  moved.first_prompt.reset();
  moved.user_msgs = 0;
  moved.relocated = true;
  apply({moved});
  EXPECT_EQ(refresh(), 5);
  EXPECT_EQ(auto_keys(), "claude:alone\n");
}

// The pending sessions are stored with the rows: a new connection (the next
// command-line scan) refreshes what an earlier one left, and no more.
TEST_F(RefreshAutoTest, PendingSessionsOutliveTheirConnection) {
  for (int i = 1; i <= 5; ++i) apply({main_session("claude:" + std::to_string(i), "nightly report " + std::to_string(i))});
  apply({main_session("claude:alone", "something else", "/other")});
  reopen();  // as after a pass cut short before its refresh
  EXPECT_EQ(refresh(), 5);

  ASSERT_TRUE(conn().exec("UPDATE sessions SET auto = 1 WHERE key = 'claude:alone'"));
  reopen();
  apply({main_session("claude:new", "a person typed this", "/third")});
  EXPECT_EQ(refresh(), 0);
  EXPECT_EQ(auto_keys(), "claude:1 claude:2 claude:3 claude:4 claude:5 claude:alone\n");
  EXPECT_EQ(rows("SELECT (SELECT count(*) FROM auto_pending), (SELECT count(*) FROM auto_pending_groups)"), "0|0\n");
}

// An index written before the pending tables existed may hold flags that
// lag behind its rows: its first refresh looks at every main session.
TEST_F(RefreshAutoTest, AnIndexWithoutPendingTablesIsRefreshedWhole) {
  for (int i = 1; i <= 5; ++i) apply({main_session("claude:" + std::to_string(i), "nightly report " + std::to_string(i))});
  ASSERT_TRUE(conn().exec("DROP TABLE auto_pending; DROP TABLE auto_pending_groups;"));
  reopen();
  EXPECT_EQ(refresh(), 5);
  EXPECT_EQ(refresh(), 0);
}

// The apostrophe in TMPDIR must be quoted inside the generated clause, or the statement would not
// parse.
TEST(AiRunClauseTest, QuotesTheTemporaryDirectory) {
  testing::TempDir tmp;
  const auto odd = tmp / "it's";
  std::filesystem::create_directory(odd);
  testing::ScopedEnv env;
  env.set("TMPDIR", odd.string());
  auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->exec("CREATE TABLE s (project_path TEXT)"));
  auto insert = conn->prepare("INSERT INTO s VALUES (?1)");
  // Three paths are expected to match as own runs: the scratch directory under the odd TMPDIR and
  // the two lumivore-ai paths; the project under /home does not.
  for (const std::string& p : {(odd / ai_scratch::dir().filename()).string(), std::string("/tmp/lumivore-ai"),
                              std::string("/var/folders/ab/xyz/T/lumivore-ai"), std::string("/home/me/project")}) {
    insert->bind(1, p);
    ASSERT_TRUE(insert->run());
  }
  EXPECT_EQ(sql_rows(*conn, "SELECT count(*) FROM s WHERE " + sql::own_run_clause(ai_scratch::dirs)), "3\n");
}

}  // namespace
}  // namespace lumivore_core::index
