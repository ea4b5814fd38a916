/*
 * Exercises the Codex adapter against a temporary Codex home. Small helpers build JSON Lines
 * records, and the fixture points the home and database settings into a temp directory. It parses
 * files with Codex().parse, and resume continues from a previous delta's offset and serialized
 * state. The tests cover roots and discovery, every record type, session kinds, key handling
 * across calls, replayed sub-agent history, usage records against token-count rows, quota samples,
 * first prompts and user-message events. They also check that parsing in pieces fills the index
 * exactly as one parse does.
 */
#include "adapters/codex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "testing/adapter_rows.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore_core::adapters::codex {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;
using model::MsgKind;
using model::Quota;
using model::SessionKind;
using model::UsageRow;

// The epoch milliseconds that the tests expect for a record written by rec with the same second.
// The time text in rec and this base must stay in step.
std::int64_t ms(int second) { return 1'735'787'040'000 + second * 1000; }

// One log record; a negative second gives a record without a time, and
// `extra` goes in before the payload (an "ordinal", say).
std::string rec(std::string_view type, int second, std::string_view payload, std::string_view extra = "") {
  std::string out = "{";
  // A negative second leaves out the "timestamp" member, giving a record without a time.
  if (second >= 0) {
    // Seconds past 59 roll into the minute: second 75 gives minute 5 and second 15, written as
    // 03:05:15.
    const int minute = 4 + second / 60;
    out += "\"timestamp\":\"2025-01-02T03:";
    out += (minute < 10 ? "0" : "") + std::to_string(minute) + ":" + (second % 60 < 10 ? "0" : "") +
           std::to_string(second % 60);
    out += ".000Z\",";
  }
  out += "\"type\":\"" + std::string(type) + "\",";
  // Inserted raw, so it must end with a comma, as in "\"ordinal\":0,".
  out += extra;
  out += "\"payload\":" + std::string(payload) + "}";
  return out;
}

std::string item(int second, std::string_view payload, std::string_view extra = "") {
  return rec("response_item", second, payload, extra);
}

// The text goes into the JSON string unescaped, so callers pass JSON escapes such as a backslash-n
// rather than real line breaks.
std::string user(int second, std::string_view text) {
  return item(second, R"({"type":"message","role":"user","content":[{"type":"input_text","text":")" +
                          std::string(text) + R"("}]})");
}

// total becomes total_token_usage.total_tokens, which ends up in dedup keys such as "x:s1:100".
// last and limits are raw JSON for last_token_usage and rate_limits.
std::string token_count(int second, std::int64_t total, std::string_view last, std::string_view limits = "null") {
  return rec("event_msg", second,
             R"({"type":"token_count","info":{"total_token_usage":{"total_tokens":)" + std::to_string(total) +
                 R"(},"last_token_usage":)" + std::string(last) + R"(},"rate_limits":)" + std::string(limits) + "}");
}

using testing::describe;

class CodexTest : public ::testing::Test {
 protected:
  // Sends the adapter's home and database settings into the temp directory and CODEX_HOME to
  // home_. RootsFollowCodexHome relies on this: once CODEX_HOME is unset, it expects .codex under
  // dir_/home.
  void SetUp() override {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .unset("QW_HOME")
        .set("LUMIVORE_DB", (dir_ / "data" / "index.db").string())
        .unset("QW_DB")
        .set("CODEX_HOME", home_.string());
  }

  // Appends the lines and records each line's starting byte offset in offsets_, which the
  // message-offset checks index by line number.
  void write(const fs::path& p, const std::vector<std::string>& lines) { testing::append_lines(p, lines, offsets_); }

  // The FileRef carries the current file size. A failed parse is reported with its error before
  // value() is taken.
  FileDelta parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    const FileRef file{p, fs::file_size(p), 0, model::Agent::Codex};
    auto delta = Codex().parse(file, start, std::move(state));
    EXPECT_TRUE(delta) << delta.error().to_string();
    return std::move(delta).value();
  }

  // Parses the rest of a grown log, resuming from the previous delta.
  FileDelta resume(const fs::path& p, const FileDelta& previous) {
    // Uses the offset and JSON state stored in the previous delta, as a scanner does between
    // growths of a log.
    return parse(p, previous.offset, ParseState::from_json(previous.state).value());
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path home_ = dir_ / "codex";
  fs::path log_ = home_ / "sessions" / "2025" / "01" / "02" / "rollout-2025-01-02T03-04-01-s1.jsonl";
  std::vector<std::uint64_t> offsets_;
};

// A 300-minute primary window and a 10080-minute secondary window. The tests expect the
// 10080-minute one to become the quota, with plan "pro".
constexpr std::string_view kLimits =
    R"({"primary":{"used_percent":10.5,"window_minutes":300,"resets_at":1735800000},)"
    R"("secondary":{"used_percent":40,"window_minutes":10080,"resets_at":1736000000},"plan_type":"pro"})";

// Every record type and rule of a main log with token-count events only.
std::vector<std::string> main_log() {
  // Order matters. The second session meta must be ignored, and each turn_context sets the model
  // and effort for the token counts after it. The broken line and the unknown type are skipped,
  // and the untimed records must not move updated_at.
  return {
      rec("session_meta", 1,
          R"({"id":"s1","cwd":"/work/proj","git":{"branch":"main"},"source":"cli","originator":"codex_cli_rs",)"
          R"("agent_nickname":"Scout of the long name that is not clipped at all, however long it gets to be"})"),
      rec("session_meta", 2, R"({"id":"other","cwd":"/elsewhere","git":{"branch":"x"},"source":"exec"})"),
      rec("turn_context", 2, R"({"model":"gpt-5","effort":"high","cwd":"/ignored"})"),
      user(3, R"(<environment_context>\n  <cwd>/work/proj</cwd>\n</environment_context>)"),
      item(4, R"({"type":"message","role":"user","content":[{"type":"input_text","text":"# AGENTS.md instructions )"
              R"(for /work/proj\n\n<INSTRUCTIONS>\nbe nice\n</INSTRUCTIONS>"},)"
              R"({"type":"input_text","text":"Fix the bug\nplease"}]})"),
      item(5, R"({"type":"message","role":"developer","content":[{"type":"input_text","text":"<permissions>x</permissions>"}]})"),
      item(6, R"({"type":"reasoning","summary":[{"type":"summary_text","text":"Thinking hard"}],"content":null})"),
      item(6, R"({"type":"reasoning","summary":[]})"),
      item(7, R"({"type":"function_call","name":"shell","arguments":"{\"command\":[\"ls\",\"-la\"],\"workdir\":\"/w\"}","call_id":"c1"})"),
      item(7, R"({"type":"function_call","arguments":"not json\nsecond line"})"),
      item(8, R"({"type":"function_call_output","call_id":"c1","output":"{\"output\":\"total 0\\n\",\"metadata\":{\"exit_code\":0}}"})"),
      item(8, R"({"type":"function_call_output","output":"plain text"})"),
      item(8, R"({"type":"function_call_output","output":" {\"a\":1}"})"),
      item(9, R"({"type":"custom_tool_call","name":"apply_patch","input":"*** Begin Patch\n*** End Patch"})"),
      item(9, R"({"type":"custom_tool_call_output","output":[{"type":"input_text","text":"Done!"}]})"),
      item(10, R"({"type":"local_shell_call","action":{"type":"exec","command":["git","status"]}})"),
      item(10, R"({"type":"web_search_call","action":{"type":"search","query":"simdjson docs"}})"),
      item(10, R"({"type":"web_search_call","action":{"type":"open_page"}})"),
      token_count(11, 100, R"({"input_tokens":100,"cached_input_tokens":30,"output_tokens":5,"reasoning_output_tokens":2})",
                  kLimits),
      // Codex often writes the same event twice.
      token_count(12, 100, R"({"input_tokens":100,"cached_input_tokens":30,"output_tokens":5,"reasoning_output_tokens":2})",
                  kLimits),
      rec("event_msg", 13, R"({"type":"agent_message","message":"hi","rate_limits":{"primary":{"used_percent":99}}})"),
      item(14, R"({"type":"message","role":"assistant","content":[{"type":"output_text","text":"All done"}]})"),
      item(14, R"({"type":"message","role":"assistant","content":[{"type":"output_text","text":"  "}]})"),
      rec("compacted", 15, R"({"message":"summary"})"),
      rec("turn_context", 16, R"({"model":"gpt-5-codex","effort":""})"),
      token_count(17, 250, R"({"input_tokens":150,"cached_input_tokens":120,"output_tokens":1,"cache_write_input_tokens":4})",
                  R"({"primary":{"used_percent":41,"window_minutes":10080,"resets_at":1736000000},"limit_id":"codex"})"),
      R"({"type":"response_item", broken)",
      rec("mystery", 59, "{}"),
      user(-1, "later question"),
      token_count(-1, 300, "{}", kLimits),
      rec("event_msg", 18, R"({"type":"token_count","info":null,"rate_limits":null})"),
      item(19, R"({"type":"ghost_snapshot","ghost_commit":{}})"),
  };
}

// Live sessions come before the archive, in this order.
TEST_F(CodexTest, RootsFollowCodexHome) {
  EXPECT_EQ(Codex().roots(), (std::vector<fs::path>{home_ / "sessions", home_ / "archived_sessions"}));
  // Without CODEX_HOME the roots fall back to .codex under the home directory set in SetUp.
  env_.unset("CODEX_HOME");
  const fs::path dot = dir_ / "home" / ".codex";
  EXPECT_EQ(Codex().roots(), (std::vector<fs::path>{dot / "sessions", dot / "archived_sessions"}));
}

// Only .jsonl files count: sessions/c.json and anything under other/ must not be found, while
// nested date folders are walked.
TEST_F(CodexTest, DiscoveryReadsLiveThenArchivedSessions) {
  for (const char* name : {"sessions/2025/01/02/a.jsonl", "sessions/2025/01/03/b.jsonl", "sessions/c.json",
                           "archived_sessions/old.jsonl", "other/x.jsonl"})
    testing::write_file(home_ / name, "{}\n");
  std::vector<std::string> found;
  for (const FileRef& f : Codex().discover()) {
    EXPECT_EQ(f.agent, model::Agent::Codex);
    found.push_back(f.path.lexically_relative(home_).string());
  }
  ASSERT_EQ(found.size(), 3u);
  // The archive is read after the live folder. The order within sessions is not fixed, so only the
  // first two entries are sorted before comparing.
  EXPECT_EQ(found.back(), "archived_sessions/old.jsonl");
  std::sort(found.begin(), found.end() - 1);
  EXPECT_EQ(found, (std::vector<std::string>{"sessions/2025/01/02/a.jsonl", "sessions/2025/01/03/b.jsonl",
                                             "archived_sessions/old.jsonl"}));
  // The archive is still found when the live folder is gone.
  fs::remove_all(home_ / "sessions");
  EXPECT_EQ(Codex().discover().size(), 1u);
}

TEST_F(CodexTest, MainLogReadsEveryRecordType) {
  write(log_, main_log());
  // An unfinished last line of 20 bytes with no newline must stay unread, so the offset stops at
  // its start.
  testing::append_file(log_, R"({"type":"compacted",)");  // still being written
  const FileDelta d = parse(log_);

  // The key and cwd come from the first session meta. The second meta's id, cwd and branch and the
  // turn_context's cwd are all ignored.
  EXPECT_EQ(d.key, "codex:s1");
  EXPECT_EQ(d.native_id, "s1");
  EXPECT_EQ(d.kind, SessionKind::Main);
  EXPECT_EQ(d.parent_key, std::nullopt);
  EXPECT_EQ(d.source, "cli");
  EXPECT_TRUE(d.full_replace);
  EXPECT_EQ(d.offset, fs::file_size(log_) - 20);
  // The agent nickname becomes the AI title at full length.
  EXPECT_EQ(d.ai_title, "Scout of the long name that is not clipped at all, however long it gets to be");
  // Only the first line of the second user item's request becomes the first prompt. The item
  // before it held only an environment block and was stored as meta.
  EXPECT_EQ(d.first_prompt, "Fix the bug");
  EXPECT_EQ(d.project_path, "/work/proj");
  EXPECT_EQ(d.git_branch, "main");
  // The model of the last turn_context in force. created_at and updated_at come from the earliest
  // and latest timed records; the untimed records at the end do not count.
  EXPECT_EQ(d.model, "gpt-5-codex");
  EXPECT_EQ(d.created_at, ms(1));
  EXPECT_EQ(d.updated_at, ms(19));
  // Two user messages: the second item and the untimed "later question". The whitespace-only
  // assistant message adds nothing, so only one assistant message is counted.
  EXPECT_EQ(d.user_msgs, 2);
  EXPECT_EQ(d.assistant_msgs, 1);
  // Reasoning with an empty summary adds nothing. A call without a name shows as [tool] with its
  // first line. An output whose JSON has an "output" member shows that member, while " {\"a\":1}",
  // which starts with a space, stays raw. A search without a query shows empty, and "@-" marks the
  // message whose record has no time.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "meta <environment_context>\n  <cwd>/work/proj</cwd>\n</environment_context>",
                             "user Fix the bug\nplease",
                             "meta <permissions>x</permissions>",
                             "thinking Thinking hard",
                             "tool_call [shell] ls -la",
                             "tool_call [tool] not json",
                             "tool_result total 0\n",
                             "tool_result plain text",
                             "tool_result  {\"a\":1}",
                             "tool_call [apply_patch] *** Begin Patch",
                             "tool_result Done!",
                             "tool_call [shell] git status",
                             "tool_call [web_search] simdjson docs",
                             "tool_call [web_search] ",
                             "assistant All done",
                             "meta [compact] Conversation compacted",
                             "user later question @-",
                         }));
  // Tool calls keep their full arguments or input as detail, while the summary shows only the
  // command or first line.
  EXPECT_EQ(d.messages[4].detail, R"({"command":["ls","-la"],"workdir":"/w"})");
  EXPECT_EQ(d.messages[5].detail, "not json\nsecond line");
  EXPECT_EQ(d.messages[9].detail, "*** Begin Patch\n*** End Patch");
  // The local shell call and the unwrapped output carry no detail.
  EXPECT_EQ(d.messages[11].detail, std::nullopt);
  EXPECT_EQ(d.messages[6].detail, std::nullopt);
  EXPECT_EQ(d.messages[0].offset, static_cast<std::int64_t>(offsets_[3]));
  EXPECT_EQ(d.messages[15].offset, static_cast<std::int64_t>(offsets_[23]));

  // Token-count rows, the repeated event under the same key; the model and
  // effort in force at each event.
  const UsageRow first{.dedup_key = "x:s1:100", .ts = ms(11), .model = "gpt-5", .effort = "high", .input = 70,
                       .output = 5, .cache_read = 30, .reasoning = 2};
  UsageRow again = first;
  again.ts = ms(12);
  // The row at 17 keeps effort "high" because the later turn_context's empty effort does not
  // replace it. Its input is 150 - 120 = 30 and its cache write is 4. The untimed count and the
  // event with null info make no rows.
  EXPECT_EQ(d.usage, (std::vector<UsageRow>{
                         first, again,
                         {.dedup_key = "x:s1:250", .ts = ms(17), .model = "gpt-5-codex", .effort = "high", .input = 30,
                          .output = 1, .cache_write_5m = 4, .cache_read = 120}}));

  // The weekly window; the repeated reading is one sample.
  const Quota weekly{.agent = model::Agent::Codex, .ts = ms(11), .plan = "pro", .used_percent = 40,
                     .window_minutes = 10080, .resets_at = 1736000000};
  const Quota later{.agent = model::Agent::Codex, .ts = ms(17), .plan = "", .used_percent = 41,
                    .window_minutes = 10080, .resets_at = 1736000000};
  EXPECT_EQ(d.quota_samples, (std::vector<Quota>{weekly, later}));
  EXPECT_EQ(d.quota, later);

  // has_prompt and user_items carry over to later calls. has_records stays false because no usage
  // record was seen.
  const ParseState state = ParseState::from_json(d.state).value();
  EXPECT_EQ(state, (ParseState{.key = "codex:s1", .model = "gpt-5-codex", .has_prompt = true,
                               .history_start = std::nullopt, .has_records = false, .effort = "high",
                               .user_items = true}));
}

TEST_F(CodexTest, SourceKindAndParentFollowTheSessionMeta) {
  struct Case {
    std::string meta;  // members after the id
    SessionKind kind;
    std::optional<std::string> source;
    std::optional<std::string> parent;
  };
  // A thread_spawn with a string parent id gives a Subagent with parent key "codex:" plus that id.
  // A string, null or non-string-parent subagent is Internal with source "internal", and another
  // object gives its inner value as source. Without a string source the originator is used, and
  // with neither the source is empty.
  const std::vector<Case> cases = {
      {R"("source":"exec","originator":"o")", SessionKind::Main, "exec", std::nullopt},
      {R"("source":{"subagent":{"thread_spawn":{"parent_thread_id":"P","depth":1}}})", SessionKind::Subagent,
       "subagent", "codex:P"},
      {R"("source":{"subagent":"review"})", SessionKind::Internal, "internal", std::nullopt},
      {R"("source":{"subagent":{"other":"compact"}})", SessionKind::Internal, "compact", std::nullopt},
      {R"("source":{"subagent":{"thread_spawn":{"parent_thread_id":7}}})", SessionKind::Internal, "internal",
       std::nullopt},
      {R"("source":{"subagent":null})", SessionKind::Internal, "internal", std::nullopt},
      {R"("originator":"codex_vscode")", SessionKind::Main, "codex_vscode", std::nullopt},
      {R"("source":{"cli":true},"originator":"o")", SessionKind::Main, "o", std::nullopt},
      {R"("source":null)", SessionKind::Main, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const fs::path log = home_ / "sessions" / "k.jsonl";
    // Each case rewrites the log with one session meta, so each parse starts fresh.
    testing::write_file(log, rec("session_meta", 1, R"({"id":"abc",)" + c.meta + "}") + "\n");
    const FileDelta d = parse(log);
    EXPECT_EQ(d.key, "codex:abc") << c.meta;
    EXPECT_EQ(d.kind, c.kind) << c.meta;
    EXPECT_EQ(d.source, c.source) << c.meta;
    EXPECT_EQ(d.parent_key, c.parent) << c.meta;
  }
}

TEST_F(CodexTest, KeyComesOnceFromTheFirstSessionMeta) {
  // An empty id gives an empty key, yet the meta's cwd and kind are still read.
  write(log_, {rec("session_meta", 1, R"({"id":"","cwd":"/a"})"), user(2, "hello")});
  FileDelta d = parse(log_);
  EXPECT_EQ(d.key, "");
  EXPECT_EQ(d.project_path, "/a");
  EXPECT_EQ(d.kind, SessionKind::Main);

  // Without a key, a later session meta is still read.
  write(log_, {rec("session_meta", 3, R"({"id":"A","cwd":"/b","source":"cli"})"), user(4, "again")});
  // With no key in the state, the resumed call still reads a session meta and takes its key.
  d = resume(log_, d);
  EXPECT_EQ(d.key, "codex:A");
  EXPECT_EQ(d.native_id, "A");
  EXPECT_EQ(d.project_path, "/b");

  // Once it is set, a resumed call keeps it and reads no session meta.
  write(log_, {rec("session_meta", 5, R"({"id":"B","source":"exec","agent_nickname":"n"})"), user(6, "more")});
  // Once the state has a key, the meta is skipped whole: its id, kind, source and nickname stay
  // unset. created_at is then the user item at 6.
  d = resume(log_, d);
  EXPECT_EQ(d.key, "codex:A");
  EXPECT_EQ(d.native_id, "");
  EXPECT_EQ(d.kind, std::nullopt);
  EXPECT_EQ(d.source, std::nullopt);
  EXPECT_EQ(d.ai_title, std::nullopt);
  EXPECT_EQ(d.created_at, ms(6));
  EXPECT_EQ(d.first_prompt, std::nullopt);  // "hello" was the first, two calls ago
  EXPECT_EQ(d.user_msgs, 1);
}

// The session meta's history start ordinal is 40. Records with a lower numeric ordinal are copied
// parent history, and their messages, usage and rate limits are dropped. The turn_context at
// ordinal 2 still sets the model, and the compacted record still shows. Records without an
// ordinal, or with one given as text, count as the log's own.
TEST_F(CodexTest, ReplayedHistoryOfASubAgentAddsNothing) {
  const std::string limits = R"({"primary":{"used_percent":5,"window_minutes":10080}})";
  const std::string usage = R"("usage":{"input_tokens":9})";
  write(log_, {
                  rec("session_meta", 20,
                      R"({"id":"sub","source":{"subagent":{"thread_spawn":{"parent_thread_id":"s1"}}},)"
                      R"("subagent_history_start_ordinal":40})",
                      R"("ordinal":0,)"),
                  user(1, "parent prompt").insert(1, R"("ordinal":1,)"),
                  rec("turn_context", 1, R"({"model":"gpt-5"})", R"("ordinal":2,)"),
                  rec("compacted", 2, "{}", R"("ordinal":3,)"),
                  token_count(3, 10, "{}", limits).insert(1, R"("ordinal":4,)"),
                  rec("token_usage_record", 4, "{" + usage + "}", R"("ordinal":39,)"),
                  rec("response_item", 5, R"({"type":"ghost_snapshot"})", R"("ordinal":39,)"),
                  user(21, "own prompt").insert(1, R"("ordinal":40,)"),
                  user(22, "no ordinal"),
                  user(23, "ordinal as text").insert(1, R"("ordinal":"1",)"),
                  rec("token_usage_record", 24, R"({"response_id":"r1",)" + usage + "}", R"("ordinal":41,)"),
              });
  const FileDelta d = parse(log_);
  EXPECT_EQ(d.kind, SessionKind::Subagent);
  EXPECT_EQ(d.parent_key, "codex:s1");
  EXPECT_EQ(describe(d), (std::vector<std::string>{"meta [compact] Conversation compacted", "user own prompt",
                                                   "user no ordinal", "user ordinal as text"}));
  EXPECT_EQ(d.first_prompt, "own prompt");
  EXPECT_EQ(d.model, "gpt-5");
  // created_at is the meta at 20, not the copied user item at 1. updated_at is the user item at
  // 23, not the usage record at 24.
  EXPECT_EQ(d.created_at, ms(20));
  EXPECT_EQ(d.updated_at, ms(23));
  ASSERT_EQ(d.usage.size(), 1u);
  // A usage record's key is "x:" plus its response id.
  EXPECT_EQ(d.usage[0].dedup_key, "x:r1");
  EXPECT_EQ(d.usage[0].model, "gpt-5");
  EXPECT_TRUE(d.quota_samples.empty());
  EXPECT_EQ(d.quota, std::nullopt);
  // The history start is kept in the state, so a later call still drops copied records.
  EXPECT_EQ(ParseState::from_json(d.state)->history_start, 40);

  // The history offset outlives the call.
  write(log_, {user(25, "copied").insert(1, R"("ordinal":12,)")});
  EXPECT_TRUE(resume(log_, d).messages.empty());
}

// Token-count rows wait until finish. The first usage record in the file, at second 2, sets the
// cut-off, so only the count at 1 survives; the counts at 3 and 4 are dropped although one
// precedes the record in the file. The record rows come first and the kept counts follow.
TEST_F(CodexTest, UsageRecordsCutOffTokenCountRows) {
  const std::string last = R"({"input_tokens":10})";
  write(log_, {
                  rec("session_meta", 1, R"({"id":"s1"})"),
                  token_count(1, 10, last),
                  rec("turn_context", 2, R"({"model":"m","effort":"low"})"),
                  token_count(3, 30, last),
                  rec("token_usage_record", 2,
                      R"({"response_id":"resp-1","thread_id":"x","thread_token_usage":{"total_tokens":5},)"
                      R"("usage":{"input_tokens":7,"output_tokens":1}})"),
                  token_count(4, 40, last),
                  rec("token_usage_record", 5, R"({"thread_id":"codex:codex:t9","thread_token_usage":{"total_tokens":77}})"),
                  rec("token_usage_record", 6, R"({"thread_token_usage":{"total_tokens":1.5},"usage":{}})"),
                  rec("token_usage_record", -1, R"({"response_id":"no-time"})"),
              });
  // Events at 1 and 3 came before the record at 2 in the file; only the one
  // earlier than it is kept. The record rows come first.
  FileDelta d = parse(log_);
  // Without a response id, the key is built from thread_id with its "codex:" prefixes removed plus
  // the thread total: "x:t9:77". Without a thread, the native id is used and a non-integer total
  // gives 0: "x:s1:0". The untimed record makes no row.
  EXPECT_EQ(d.usage, (std::vector<UsageRow>{
                         {.dedup_key = "x:resp-1", .ts = ms(2), .model = "m", .effort = "low", .input = 7, .output = 1},
                         {.dedup_key = "x:t9:77", .ts = ms(5), .model = "m", .effort = "low"},
                         {.dedup_key = "x:s1:0", .ts = ms(6), .model = "m", .effort = "low"},
                         {.dedup_key = "x:s1:10", .ts = ms(1), .model = "", .effort = "", .input = 10},
                     }));
  // The state remembers the usage record, so later calls stop making token-count rows.
  EXPECT_TRUE(ParseState::from_json(d.state)->has_records);

  // Once a usage record was seen, later calls make no token-count rows.
  write(log_, {token_count(7, 70, last)});
  EXPECT_TRUE(resume(log_, d).usage.empty());

  // Before any usage record, every token-count row of the call is kept.
  const fs::path old = home_ / "sessions" / "old.jsonl";
  // With no usage record, every count is kept in file order (seconds 5 then 2). A total given as a
  // string makes no row.
  write(old, {rec("session_meta", 1, R"({"id":"o"})"), token_count(5, 10, last), token_count(2, 20, last),
              rec("event_msg", 6, R"({"type":"token_count","info":{"total_token_usage":{"total_tokens":"30"}}})")});
  d = parse(old);
  ASSERT_EQ(d.usage.size(), 2u);
  EXPECT_EQ(d.usage[0].dedup_key, "x:o:10");
  EXPECT_EQ(d.usage[1].dedup_key, "x:o:20");
}

TEST_F(CodexTest, UsageCounts) {
  struct Case {
    std::string usage;
    std::int64_t input, cache_read, output;
  };
  // Input is input minus cached, never below 0, while a negative output stays. Fractions, strings
  // and numbers outside int64 read as 0. The extremes stay INT64_MAX and INT64_MIN instead of
  // wrapping, and a non-object usage still gives a row of zeros.
  const std::vector<Case> cases = {
      {R"({"input_tokens":100,"cached_input_tokens":30,"output_tokens":3})", 70, 30, 3},
      {R"({"input_tokens":100,"cached_input_tokens":120})", 0, 120, 0},
      {R"({"input_tokens":-5,"output_tokens":-2})", 0, 0, -2},
      {R"({"input_tokens":1.5,"cached_input_tokens":"3","output_tokens":18446744073709551615})", 0, 0, 0},
      {R"({"input_tokens":9223372036854775807,"cached_input_tokens":-9223372036854775808})", INT64_MAX,
       INT64_MIN, 0},
      {"[]", 0, 0, 0},
  };
  for (const Case& c : cases) {
    testing::write_file(log_, rec("token_usage_record", 1, R"({"response_id":"r","usage":)" + c.usage + "}") + "\n");
    const FileDelta d = parse(log_);
    ASSERT_EQ(d.usage.size(), 1u) << c.usage;
    EXPECT_EQ(d.usage[0].input, c.input) << c.usage;
    EXPECT_EQ(d.usage[0].cache_read, c.cache_read) << c.usage;
    EXPECT_EQ(d.usage[0].output, c.output) << c.usage;
  }
}

TEST_F(CodexTest, QuotaReadings) {
  struct Case {
    std::string limits;
    std::optional<std::tuple<double, std::int64_t, std::int64_t>> want;  // percent, window, reset
  };
  // The 10080-minute window is taken when present, the primary on a tie. Missing or non-numeric
  // fields read as 0. A limit_id must be "codex", null or absent, and a reading with no usable
  // window, or non-object limits, gives no quota.
  const std::vector<Case> cases = {
      {R"({"primary":{"used_percent":1,"window_minutes":300,"resets_at":5},"secondary":{"used_percent":2,"window_minutes":10080,"resets_at":6}})",
       std::tuple{2.0, 10080, 6}},
      {R"({"primary":{"used_percent":1,"window_minutes":10080},"secondary":{"used_percent":2,"window_minutes":10080}})",
       std::tuple{1.0, 10080, 0}},
      {R"({"primary":{"used_percent":1.25,"window_minutes":300},"secondary":{"window_minutes":60}})",
       std::tuple{1.25, 300, 0}},
      {R"({"primary":null,"secondary":{"used_percent":"x","window_minutes":60,"resets_at":9}})", std::tuple{0.0, 60, 9}},
      {R"({"primary":{"used_percent":3},"limit_id":"codex"})", std::tuple{3.0, 0, 0}},
      {R"({"primary":{"used_percent":3},"limit_id":null})", std::tuple{3.0, 0, 0}},
      {R"({"primary":{"used_percent":3},"limit_id":"codex_other"})", std::nullopt},
      {R"({"primary":null,"secondary":null,"credits":null,"plan_type":null})", std::nullopt},
      {R"({"primary":[1]})", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const Case& c : cases) {
    testing::write_file(log_, token_count(1, 1, "{}", c.limits) + "\n");
    const FileDelta d = parse(log_);
    if (!c.want) {
      EXPECT_EQ(d.quota, std::nullopt) << c.limits;
      EXPECT_TRUE(d.quota_samples.empty()) << c.limits;
      continue;
    }
    ASSERT_TRUE(d.quota) << c.limits;
    const auto [percent, window, reset] = *c.want;
    EXPECT_EQ(d.quota->used_percent, percent) << c.limits;
    EXPECT_EQ(d.quota->window_minutes, window) << c.limits;
    EXPECT_EQ(d.quota->resets_at, reset) << c.limits;
    EXPECT_EQ(d.quota_samples, std::vector<Quota>{*d.quota}) << c.limits;
  }

  // A repeat is no new sample, but the latest reading; a change in the
  // percentage or the reset time is one.
  auto reading = [](int second, int percent, int reset) {
    return token_count(second, 1, "{}",
                       R"({"primary":{"used_percent":)" + std::to_string(percent) +
                           R"(,"window_minutes":10080,"resets_at":)" + std::to_string(reset) + "}}");
  };
  testing::write_file(log_, "");
  // Samples come at 1, 3, 4 and 5. The repeat at 2 is dropped, and the return at 5 to the first
  // values is kept, because each reading is compared only with the one before it.
  write(log_, {reading(1, 5, 100), reading(2, 5, 100), reading(3, 6, 100), reading(4, 6, 200), reading(5, 5, 100)});
  const FileDelta d = parse(log_);
  std::vector<std::int64_t> times;
  for (const Quota& q : d.quota_samples) times.push_back(q.ts);
  EXPECT_EQ(times, (std::vector<std::int64_t>{ms(1), ms(3), ms(4), ms(5)}));
  ASSERT_TRUE(d.quota);
  EXPECT_EQ(d.quota->ts, ms(5));
  // Quota readings are taken even without a session meta.
  EXPECT_EQ(d.key, "");  // quota readings need no session
}

TEST_F(CodexTest, FirstPromptOncePerSessionAcrossCalls) {
  write(log_, {rec("session_meta", 1, R"({"id":"s1"})"), user(2, "<environment_context>x</environment_context>")});
  // An environment-only message is no prompt and no user message, so has_prompt stays false for
  // the next call.
  FileDelta d = parse(log_);
  EXPECT_EQ(d.first_prompt, std::nullopt);
  EXPECT_EQ(d.user_msgs, 0);

  write(log_, {user(3, "real one"), user(4, "second")});
  d = resume(log_, d);
  EXPECT_EQ(d.first_prompt, "real one");
  EXPECT_EQ(d.user_msgs, 2);

  write(log_, {user(5, "third")});
  // has_prompt is now set in the state, so the third call reports no first prompt. user_msgs
  // counts only the call's own messages.
  d = resume(log_, d);
  EXPECT_EQ(d.first_prompt, std::nullopt);
  EXPECT_EQ(d.user_msgs, 1);
}

// A bad line, an unknown type and a log without its session meta are read
// as far as they go.
TEST_F(CodexTest, LogWithoutSessionMetaHasNoKey) {
  // The lines are: non-JSON, an array, a numeric type, an unknown type, a null response item
  // payload, a session meta with an array payload, an untimed compacted record, and a turn_context
  // with a numeric timestamp that still sets the model.
  write(log_, {"not json", "[1,2]", R"({"type":7})", rec("mystery", 1, "{}"), user(2, "hi"),
               rec("response_item", 3, "null"), rec("session_meta", 3, "[]"), R"({"type":"compacted"})",
               R"({"type":"turn_context","timestamp":5,"payload":{"model":"m"}})"});
  const FileDelta d = parse(log_);
  EXPECT_EQ(d.key, "");
  EXPECT_EQ(d.offset, fs::file_size(log_));
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user hi", "meta [compact] Conversation compacted @-"}));
  EXPECT_EQ(d.model, "m");
  EXPECT_EQ(d.source, "");  // the session meta without a payload
  testing::TestIndex index(dir_ / "data" / "index.db");
  index.apply({d});
  // Without a key no session row is written, yet the file row is stored with an empty session key
  // and its offset.
  EXPECT_EQ(index.rows("SELECT count(*) FROM sessions"), "0\n");
  EXPECT_EQ(index.rows("SELECT session_key, offset > 0 FROM files"), "|1\n");
}

// The sub-agent log of the main log's session, in the archive folder.
std::vector<std::string> sub_agent_log() {
  // History starts at ordinal 2, so the user item at ordinal 1 is copied parent history while the
  // turn_context at ordinal 2 counts. The token count comes after the usage record and makes no
  // row, but its rate limits still give a quota reading.
  return {
      rec("session_meta", 30,
          R"({"id":"sub1","cwd":"/work/proj","agent_nickname":"Helper","subagent_history_start_ordinal":2,)"
          R"("source":{"subagent":{"thread_spawn":{"parent_thread_id":"s1"}}}})",
          R"("ordinal":0,)"),
      user(1, "Fix the bug").insert(1, R"("ordinal":1,)"),
      rec("turn_context", 30, R"({"model":"gpt-5-mini","effort":"low"})", R"("ordinal":2,)"),
      user(31, "Explore the code").insert(1, R"("ordinal":3,)"),
      item(32, R"({"type":"message","role":"assistant","content":[{"type":"output_text","text":"Found it"}]})"),
      rec("token_usage_record", 32,
          R"({"response_id":"resp-9","usage":{"input_tokens":50,"cached_input_tokens":20,"output_tokens":8,)"
          R"("reasoning_output_tokens":3}})"),
      token_count(33, 58, R"({"input_tokens":50})",
                  R"({"primary":{"used_percent":50,"window_minutes":10080,"resets_at":1736000000}})"),
  };
}

TEST_F(CodexTest, FixtureTreeFillsTheIndex) {
  write(log_, main_log());
  write(home_ / "archived_sessions" / "rollout-sub1.jsonl", sub_agent_log());
  const Codex codex;
  std::vector<FileDelta> batch;
  for (const FileRef& f : codex.discover()) batch.push_back(codex.parse(f, 0, {}).value());
  testing::TestIndex index(dir_ / "data" / "index.db");
  index.apply(batch);

  // The sub-agent's title is its nickname, its first prompt its own item, and it has no git
  // branch. Its updated_at is 32, because the later token count does not move it.
  EXPECT_EQ(index.rows("SELECT key, agent, kind, parent_key, native_id, ai_title, first_prompt, project_path, "
                       "git_branch, model, source, created_at, updated_at, user_msgs, assistant_msgs "
                       "FROM sessions ORDER BY key"),
            "codex:s1|codex|main|NULL|s1|Scout of the long name that is not clipped at all, however long it gets "
            "to be|Fix the bug|/work/proj|main|gpt-5-codex|cli|" +
                std::to_string(ms(1)) + "|" + std::to_string(ms(19)) + "|2|1\n" +
                "codex:sub1|codex|subagent|codex:s1|sub1|Helper|Explore the code|/work/proj|NULL|gpt-5-mini|"
                "subagent|" +
                std::to_string(ms(30)) + "|" + std::to_string(ms(32)) + "|1|1\n");
  // The repeated token-count event is stored once; the sub-agent's
  // token-count event after its usage record makes no row.
  EXPECT_EQ(index.rows("SELECT dedup_key, session_key, agent, ts - 1735787040000, model, effort, input, output, "
                       "cache_write_5m, cache_read, reasoning FROM usage ORDER BY dedup_key"),
            "x:resp-9|codex:sub1|codex|32000|gpt-5-mini|low|30|8|0|20|3\n"
            "x:s1:100|codex:s1|codex|11000|gpt-5|high|70|5|0|30|2\n"
            "x:s1:250|codex:s1|codex|17000|gpt-5-codex|high|30|1|4|120|0\n");
  // 17 messages for the main log, matching its describe list, and 2 for the sub-agent.
  EXPECT_EQ(index.rows("SELECT session_key, count(*), sum(kind = 'tool_call'), sum(kind = 'tool_result') "
                       "FROM messages GROUP BY session_key ORDER BY session_key"),
            "codex:s1|17|6|4\ncodex:sub1|2|0|0\n");
  // The latest reading of all the logs, and every distinct one over time.
  EXPECT_EQ(index.rows("SELECT agent, ts - 1735787040000, plan, used_percent, window_minutes, resets_at FROM quota"),
            "codex|33000||50.0|10080|1736000000\n");
  EXPECT_EQ(index.rows("SELECT agent, ts - 1735787040000, used_percent FROM quota_samples ORDER BY ts"),
            "codex|11000|40.0\ncodex|17000|41.0\ncodex|33000|50.0\n");
  EXPECT_EQ(index.rows("SELECT session_key, offset = size FROM files ORDER BY session_key"),
            "codex:s1|1\ncodex:sub1|1\n");
}

// The logs written in several growths, each parse resuming from the stored
// offset with the stored state, some growths ending inside a line. No growth
// ends between the two equal quota readings (each call drops only its own
// repeats) or between the token-count event at 3 and the usage record at 2
// before it (the cut-off applies within one call).
TEST_F(CodexTest, StepwiseParsesGiveTheSameIndexRows) {
  std::vector<std::string> lines = main_log();
  lines.push_back(token_count(20, 400, R"({"input_tokens":1})"));
  lines.push_back(rec("token_usage_record", 21, R"({"response_id":"r","usage":{"input_tokens":2}})"));
  lines.push_back(token_count(22, 500, R"({"input_tokens":3})"));
  const std::vector<std::string> sub = sub_agent_log();

  struct Log {
    fs::path path;
    std::string text;
    std::vector<std::size_t> cuts;
  };
  std::vector<Log> logs = {{log_, {}, {}}, {home_ / "archived_sessions" / "rollout-sub1.jsonl", {}, {}}};
  // Records cuts at the start of chosen lines and 9 bytes into others, which leaves a partial line
  // for the next parse to reread. The last cut is always the whole text.
  auto lay = [](Log& log, const std::vector<std::string>& lines, const std::set<std::size_t>& at_line,
                const std::set<std::size_t>& inside) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (at_line.count(i)) log.cuts.push_back(log.text.size());
      if (inside.count(i)) log.cuts.push_back(log.text.size() + 9);
      log.text += lines[i] + "\n";
    }
    log.cuts.push_back(log.text.size());
  };
  lay(logs[0], lines, {3, 11, 21, 33}, {1, 5, 27, 32});
  lay(logs[1], sub, {2, 6}, {1, 4});

  testing::TestIndex once(dir_ / "once" / "index.db");
  for (Log& log : logs) testing::write_file(log.path, log.text);
  once.apply({parse(logs[0].path), parse(logs[1].path)});

  testing::TestIndex stepwise(dir_ / "steps" / "index.db");
  for (Log& log : logs) {
    for (std::size_t cut : log.cuts) {
      testing::write_file(log.path, log.text.substr(0, cut));
      // What the scanner does: resume from the stored offset and state.
      const std::optional<index::FileRow> stored = stepwise.file_row(log.path);
      // The first growth starts at 0 with an empty state, since the index has no file row yet.
      const std::uint64_t start = stored ? static_cast<std::uint64_t>(stored->offset) : 0;
      const ParseState state = stored ? ParseState::from_json(stored->state).value() : ParseState();
      stepwise.apply({parse(log.path, start, state)});
    }
    EXPECT_EQ(stepwise.file_row(log.path)->offset, static_cast<std::int64_t>(log.text.size()));
  }
  EXPECT_EQ(stepwise.all_rows(), once.all_rows());
  // Five rows: the counts with totals 100, 250 and 400 from before the first usage record, the
  // record r, and resp-9. The count at 22 follows the record at 21 and makes none.
  EXPECT_EQ(once.rows("SELECT count(*) FROM usage"), "5\n");
}

std::string user_event(int second, std::string_view message, std::string_view extra = "") {
  return rec("event_msg", second,
             R"({"type":"user_message","message":")" + std::string(message) + R"(","images":[]})", extra);
}

// Codex Desktop writes a prompt only as a user-message event; the terminal
// client writes it as a user response item and then as the event. Each
// prompt counts once: the events are read only while the log has shown no
// user response item, across parse calls too.
TEST_F(CodexTest, UserMessageEventsArePromptsOnlyWithoutUserItems) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> growths;  // the log as it grew, one parse each
    std::vector<std::string> messages;              // of all the parses, in order
    std::int64_t user_msgs;
    std::optional<std::string> first_prompt;
  };
  const std::string meta = rec("session_meta", 1, R"({"id":"s1","source":"vscode","originator":"Codex Desktop"})");
  const std::string reply =
      item(4, R"({"type":"message","role":"assistant","content":[{"type":"output_text","text":"On it"}]})");
  // A user-message event counts as a prompt only while no user response item has been seen, in
  // this call or any earlier one, copied history included. Events in copied history are dropped
  // like other copied records.
  const Case cases[] = {
      {"desktop",
       {{meta, user_event(2, R"(\n# Files mentioned by the user:\n\n## a.txt: /w/a.txt\n\n## My request for Codex:\nSum it up\n)"),
         reply, user_event(5, "and then?")}},
       {"user Sum it up", "assistant On it", "user and then?"},
       2,
       "Sum it up"},
      {"desktop, later prompts in a later parse",
       {{meta, user_event(2, "first")}, {user_event(5, "second")}},
       {"user first", "user second"},
       2,
       "first"},
      {"desktop, a block-only event and a blank one",
       {{meta, user_event(2, "<environment_context>x</environment_context>"), user_event(3, "  ")}},
       {"meta <environment_context>x</environment_context>"},
       0,
       std::nullopt},
      {"terminal client: item, then its event",
       {{meta, user(2, "Fix it"), user_event(2, "Fix it"), reply}},
       {"user Fix it", "assistant On it"},
       1,
       "Fix it"},
      {"terminal client: the event in the next parse",
       {{meta, user(2, "<environment_context>x</environment_context>")}, {user_event(3, "Fix it")}},
       {"meta <environment_context>x</environment_context>"},
       0,
       std::nullopt},
      {"sub-agent: copied history's events add nothing",
       {{rec("session_meta", 1, R"({"id":"s1","source":"vscode","subagent_history_start_ordinal":2})"),
         user_event(2, "parent's", R"("ordinal":1,)"), user_event(3, "own", R"("ordinal":2,)")}},
       {"user own"},
       1,
       "own"},
      {"sub-agent: copied user items show that the log writes its prompts as items",
       {{rec("session_meta", 1, R"({"id":"s1","source":"cli","subagent_history_start_ordinal":2})"),
         item(2, R"({"type":"message","role":"user","content":[{"type":"input_text","text":"parent's"}]})",
              R"("ordinal":1,)")},
        {user_event(3, "own", R"("ordinal":2,)")}},
       {},
       0,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(log_);
    std::vector<std::string> messages;
    std::int64_t user_msgs = 0;
    std::optional<std::string> first_prompt;
    std::optional<FileDelta> d;
    for (const std::vector<std::string>& growth : c.growths) {
      write(log_, growth);
      // The first growth is parsed from the start, and each later one resumes from the last delta.
      d = d ? resume(log_, *d) : parse(log_);
      const std::vector<std::string> now = describe(*d);
      messages.insert(messages.end(), now.begin(), now.end());
      // Counts and prompts are summed over calls, since each delta reports only its own.
      user_msgs += d->user_msgs;
      if (d->first_prompt) first_prompt = d->first_prompt;
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(user_msgs, c.user_msgs);
    EXPECT_EQ(first_prompt, c.first_prompt);
  }
}

TEST_F(CodexTest, MissingLogIsAnError) {
  const FileRef file{home_ / "sessions" / "gone.jsonl", 10, 0, model::Agent::Codex};
  // A file that cannot be opened makes parse fail, and the error text names the cause.
  auto d = Codex().parse(file, 0, {});
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().to_string(), "No such file or directory");
}

TEST_F(CodexTest, RealLogsParseAndCountRepeatedTokenCountsOnce) {
  const fs::path fixtures = testing::agent_fixtures("codex");
  ASSERT_TRUE(fs::is_directory(fixtures / "sessions")) << "no fixtures at " << fixtures;
  env_.set("CODEX_HOME", fixtures.string());
  const Codex codex;
  const std::vector<FileRef> files = codex.discover();
  ASSERT_EQ(files.size(), 3u);
  std::vector<FileDelta> batch;
  std::size_t token_rows = 0;
  for (const FileRef& f : files) {
    auto d = codex.parse(f, 0, {});
    ASSERT_TRUE(d) << f.path << ": " << d.error().to_string();
    EXPECT_EQ(d->offset, f.size) << f.path;
    // rollout-<time>-<session id>.jsonl
    const std::string stem = f.path.stem().string();
    // The key is "codex:" plus the last 36 characters of the file stem.
    EXPECT_EQ(d->key, "codex:" + stem.substr(stem.size() - 36)) << f.path;
    EXPECT_EQ(d->kind, SessionKind::Main) << f.path;
    EXPECT_FALSE(d->messages.empty()) << f.path;
    EXPECT_TRUE(d->created_at && d->updated_at && *d->created_at <= *d->updated_at) << f.path;
    // Counts delta rows, repeats included. The index stores each dedup key once, so the log with
    // five events shows three rows below.
    token_rows += d->usage.size();
    batch.push_back(std::move(d).value());
  }
  // 66 distinct token-count events in one log, none in another, and in the
  // third five events of which two repeat the one before.
  EXPECT_EQ(token_rows, 66u + 5u);
  testing::TestIndex index(dir_ / "data" / "index.db");
  index.apply(batch);
  EXPECT_EQ(index.rows("SELECT s.key, s.source, s.model, s.first_prompt, s.user_msgs > 0, count(u.dedup_key) FROM sessions s "
                       "LEFT JOIN usage u ON u.session_key = s.key GROUP BY s.key ORDER BY s.key"),
            "codex:019b7f94-51b4-7593-922e-ba12b5b73b52|exec|gpt-5-1-codex-2025-11-13|what is current repository "
            "about? summarize purpuse and explain goals|1|3\n"
            "codex:019e1625-789d-76c0-80ab-3724b5ddb799|cli|gpt-5.5|show tools|1|66\n"
            // Codex Desktop: its prompts are user-message events only.
            "codex:019e1695-0522-7c83-8b39-0dd379793f80|vscode|NULL|analyze trascript and summarzie action items "
            "related to codemie and demo preapration, specifically focus on demo, User and Vadym|1|0\n");
  EXPECT_EQ(index.rows("SELECT key, user_msgs FROM sessions ORDER BY key"),
            "codex:019b7f94-51b4-7593-922e-ba12b5b73b52|1\n"
            "codex:019e1625-789d-76c0-80ab-3724b5ddb799|2\n"
            "codex:019e1695-0522-7c83-8b39-0dd379793f80|3\n");
  // The empty effort is stored for rows with no effort in force.
  EXPECT_EQ(index.rows("SELECT DISTINCT effort FROM usage ORDER BY effort"), "\nmedium\n");
}

}  // namespace
}  // namespace lumivore_core::adapters::codex
