/*
 * Tests the Grok adapter against session trees written under a temp home: discovery depth, a main
 * session's full event stream, incremental reads that end mid-message, sub-agent parent lookup,
 * and clamping of counts and times. Logs are built with ev and chunk, and each test parses through
 * the fixture's parse helper, which fails the test on an error result.
 */
#include "adapters/grok.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/msg_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters::grok {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;

// Rows as text with their byte offsets, e.g. "user Fix it @1000#0".
std::vector<std::string> describe(const FileDelta& d) { return testing::describe_rows(d, {.offset = true}); }

// One event line at epoch ms `t` with the update object `u`.
std::string ev(int t, const std::string& u) {
  // The update JSON is inserted raw, so u must be a complete object.
  return R"({"params":{"_meta":{"agentTimestampMs":)" + std::to_string(t) + R"(},"update":)" + u + "}}\n";
}
// meta is spliced in before "content" and so must end with a comma.
std::string chunk(int t, const std::string& kind, const std::string& text, const std::string& meta = "") {
  return ev(t, R"({"sessionUpdate":")" + kind + R"(",)" + meta + R"("content":{"type":"text","text":")" + text +
                   R"("}})");
}

class GrokTest : public ::testing::Test {
 protected:
  // Points LUMIVORE_HOME into the temp dir, where root_ expects Grok's sessions.
  void SetUp() override { env_.set("LUMIVORE_HOME", (dir_ / "home").string()).unset("QW_HOME"); }

  FileDelta parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    // The FileRef takes the file's current size and mtime 0, and the overload without a LineSource
    // is used.
    auto d = Grok().parse(FileRef{p, fs::file_size(p), 0, model::Agent::Grok}, start, std::move(state));
    EXPECT_TRUE(d) << d.error().to_string();
    return std::move(d).value();
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path root_ = dir_ / "home" / ".grok" / "sessions";
};

TEST_F(GrokTest, DiscoversLogsThreeLevelsDown) {
  // Only proj/s1/updates.jsonl is three levels down and named updates.jsonl; the log one level up,
  // the one a level deeper and other.jsonl are skipped.
  testing::write_file(root_ / "proj" / "updates.jsonl", "");
  testing::write_file(root_ / "proj" / "s1" / "updates.jsonl", "{}\n");
  testing::write_file(root_ / "proj" / "s1" / "other.jsonl", "");
  testing::write_file(root_ / "proj" / "s1" / "sub" / "updates.jsonl", "");
  const std::vector<FileRef> files = Grok().discover();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, root_ / "proj" / "s1" / "updates.jsonl");
  // Size 3 is the bytes of "{}\n".
  EXPECT_EQ(files[0].size, 3u);
  EXPECT_EQ(files[0].agent, model::Agent::Grok);
  EXPECT_GT(files[0].mtime, 0);
  EXPECT_EQ(Grok().roots(), std::vector<fs::path>{root_});
}

TEST_F(GrokTest, MainSessionStreamsChunksNamesToolsAndCountsTurns) {
  // The project name is percent-encoded; it decodes to "/tmp/proj/" and loses the trailing slash.
  const fs::path dir = root_ / "%2Ftmp%2Fproj%2F" / "s1";
  // generated_title is blank so session_summary gives the title, and "HEAD" gives no branch.
  testing::write_file(dir / "summary.json",
                      R"({"reasoning_effort":"high","generated_title":"  ","session_summary":" Fix tests ",)"
                      R"("head_branch":"HEAD","current_model_id":"grok-4","session_kind":"interactive",)"
                      R"("created_at":"2025-01-02T03:04:05.000Z"})");
  std::string log;
  // The two user chunks join into one prompt, and its modelId outranks the summary's grok-4.
  log += chunk(1000, "user_message_chunk", "Fix ", R"("_meta":{"modelId":"grok-code"},)");
  log += chunk(1001, "user_message_chunk", "it");
  log += chunk(1002, "agent_thought_chunk", "hmm");
  log += chunk(1003, "agent_message_chunk", "a");
  log += chunk(1004, "agent_message_chunk", "b");
  // An in_progress update doesn't split the assistant chunks, so "a", "b" and "c" become "abc".
  log += ev(1005, R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"in_progress"})");
  log += chunk(1006, "agent_message_chunk", "c");
  log += ev(1007, R"({"sessionUpdate":"tool_call","toolCallId":"t1","title":"Run ls",)"
                  R"("_meta":{"x.ai/tool":{"name":"bash"}},"rawInput":{"command":"ls -la"}})");
  log += ev(1008, R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"completed",)"
                  R"("content":[{"type":"diff","path":"a.rs"},{"type":"content","content":{"type":"text","text":"ok"}}]})");
  // With no meta name the call is named by its title, and with no rawInput its text is "null".
  log += ev(1009, R"({"sessionUpdate":"tool_call","title":"Read"})");
  // t9 was never called, so the result has no name; rawOutput's "code" member gives "denied", and
  // failed marks it an error.
  log += ev(1010, R"({"sessionUpdate":"tool_call_update","toolCallId":"t9","status":"failed",)"
                  R"("rawOutput":{"type":"x","code":{"content":"denied"}}})");
  log += chunk(1011, "user_message_chunk", "  <system-reminder>be nice");
  // A line that isn't JSON is dropped without ending the pending reminder.
  log += "not json\n";
  // grok-4 has 100 input and 150 cached reads, so its uncached input is 0.
  log += ev(1012, R"({"sessionUpdate":"turn_completed","stop_reason":"cancelled","prompt_id":"p1","usage":{"modelUsage":{)"
                  R"("grok-4":{"inputTokens":100,"cachedReadTokens":150,"outputTokens":7,"cacheCreationTokens":2,"reasoningTokens":1},)"
                  R"("grok-mini":{"inputTokens":10,"outputTokens":1}}}})");
  // No ms time and no prompt_id: the time is 2 s, and the call is named by this line's offset.
  log += R"({"timestamp":2,"params":{"update":{"sessionUpdate":"turn_completed","usage":{"inputTokens":5}}}})" "\n";
  log += ev(1013, R"({"sessionUpdate":"auto_compact_completed"})");
  log += chunk(1014, "agent_message_chunk", "tail");
  // full ends before the last line, which lacks its newline and so isn't read.
  const std::size_t full = log.size();
  log += chunk(1015, "agent_message_chunk", "half");
  log.pop_back();
  testing::write_file(dir / "updates.jsonl", log);

  const FileDelta d = parse(dir / "updates.jsonl");
  EXPECT_EQ(d.offset, full);
  EXPECT_EQ(d.key, "grok:s1");
  EXPECT_EQ(d.native_id, "s1");
  EXPECT_EQ(d.kind, model::SessionKind::Main);
  EXPECT_EQ(d.project_path, "/tmp/proj");
  EXPECT_EQ(d.ai_title, "Fix tests");
  EXPECT_EQ(d.git_branch, std::nullopt);
  EXPECT_EQ(d.source, "interactive");
  EXPECT_EQ(d.model, "grok-code");
  // created_at starts at the summary's time and drops to the first event; updated_at keeps the
  // summary's time, which is later than every event.
  EXPECT_EQ(d.created_at, 1000);
  EXPECT_EQ(d.updated_at, 1735787045000);
  EXPECT_EQ(d.first_prompt, "Fix it");
  // The reminder is Meta, so only one user message counts; the assistant count is "abc" and
  // "tail", and thinking isn't counted.
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(d.assistant_msgs, 2);
  const std::size_t first_line = chunk(1000, "user_message_chunk", "Fix ", R"("_meta":{"modelId":"grok-code"},)").size();
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "user Fix it @1000#0",
                             "thinking hmm @1002#" + std::to_string(d.messages[1].offset),
                             "assistant abc @1003#" + std::to_string(d.messages[2].offset),
                             "tool_call [bash] ls -la @1007#" + std::to_string(d.messages[3].offset),
                             "tool_result [bash] Edited a.rs\nok @1008#" + std::to_string(d.messages[4].offset),
                             "tool_call [Read] null @1009#" + std::to_string(d.messages[5].offset),
                             "tool_result denied ! @1010#" + std::to_string(d.messages[6].offset),
                             "meta   <system-reminder>be nice @1011#" + std::to_string(d.messages[7].offset),
                             "meta [interrupt] Turn cancelled @1012#" + std::to_string(d.messages[8].offset),
                             "meta [compact] Conversation compacted @1013#" + std::to_string(d.messages[9].offset),
                             "assistant tail @1014#" + std::to_string(d.messages[10].offset),
                         }));
  // The thinking row's offset is the start of the third line, past both user chunks.
  EXPECT_EQ(d.messages[1].offset, static_cast<std::int64_t>(first_line + chunk(1001, "user_message_chunk", "it").size()));
  ASSERT_EQ(d.usage.size(), 3u);
  // Fields in order: key, ts, model, effort, input, output, 5m cache write, 1h cache write, cache
  // read, reasoning.
  EXPECT_EQ(d.usage[0], (model::UsageRow{"grok:s1:p1:grok-4", 1012, "grok-4", "high", 0, 7, 2, 0, 150, 1}));
  EXPECT_EQ(d.usage[1], (model::UsageRow{"grok:s1:p1:grok-mini", 1012, "grok-mini", "high", 10, 1, 0, 0, 0, 0}));
  // Without a prompt id the call is named by the line's offset, and the
  // model is the one the user message named.
  EXPECT_EQ(d.usage[2].dedup_key, "grok:s1:" + std::to_string(log.find(R"({"timestamp":2)")) + ":grok-code");
  EXPECT_EQ(d.usage[2].ts, 2000);
  EXPECT_EQ(d.usage[2].input, 5);

  auto st = ParseState::from_json(d.state);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->effort, "high");
  EXPECT_EQ(st->model, "grok-code");
  EXPECT_TRUE(st->has_prompt);

  // The read ended inside a streamed message, which the new lines go on
  // with: the log is read again whole, as a parse of all of it is.
  EXPECT_TRUE(st->reread);
  // The leading newline completes the "half" line, so the reread joins "tail" and "half".
  testing::append_file(dir / "updates.jsonl", "\n" + chunk(1020, "user_message_chunk", "again") +
                                                  ev(1021, R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"completed"})"));
  const FileDelta next = parse(dir / "updates.jsonl", d.offset, *st);
  EXPECT_TRUE(next.full_replace);
  // The reread matches a fresh parse of the whole log row for row.
  EXPECT_EQ(describe(next), describe(parse(dir / "updates.jsonl")));
  EXPECT_EQ(next.messages.at(10).text, "tailhalf");
  // The reread starts from a fresh state and still finds the same first prompt.
  EXPECT_EQ(next.first_prompt, "Fix it");
  EXPECT_FALSE(ParseState::from_json(next.state)->reread);
}

// A read that ends inside the user's streamed prompt leaves the first
// prompt to the read that sees it whole.
TEST_F(GrokTest, FirstPromptWaitsForItsStreamedMessageToEnd) {
  const fs::path dir = root_ / "proj" / "s1";
  testing::write_file(dir / "summary.json", "{}");
  // The line ends with its newline, so it is read and pushed, but as the open last message it
  // isn't yet the first prompt.
  testing::write_file(dir / "updates.jsonl", chunk(1000, "user_message_chunk", "Fix "));
  const FileDelta d = parse(dir / "updates.jsonl");
  EXPECT_EQ(d.first_prompt, std::nullopt);
  EXPECT_EQ(describe(d), std::vector<std::string>{"user Fix  @1000#0"});
  testing::append_file(dir / "updates.jsonl", chunk(1001, "user_message_chunk", "it") + chunk(1002, "agent_message_chunk", "ok"));
  // reread is set, so this read starts over and sees the prompt closed by the assistant chunk.
  const FileDelta next = parse(dir / "updates.jsonl", d.offset, ParseState::from_json(d.state).value());
  EXPECT_EQ(next.first_prompt, "Fix it");
}

TEST_F(GrokTest, SubagentFindsItsParentElsewhere) {
  // The child sits in b-proj, and its parent's meta.json is only in a-proj, so it is found by the
  // search past its own project.
  const fs::path dir = root_ / "b-proj" / "kid";
  testing::write_file(dir / "summary.json",
                      R"({"session_kind":"subagent","agent_name":"","info":{"cwd":"/"}})");
  testing::write_file(root_ / "a-proj" / "mom" / "subagents" / "kid" / "meta.json", R"({"parent_session_id":"mom"})");
  testing::write_file(dir / "updates.jsonl",
                      ev(5, R"({"sessionUpdate":"turn_completed","usage":{"inputTokens":5}})"));
  const FileDelta d = parse(dir / "updates.jsonl");
  EXPECT_EQ(d.kind, model::SessionKind::Subagent);
  EXPECT_EQ(d.parent_key, "grok:mom");
  EXPECT_EQ(d.source, "");
  EXPECT_EQ(d.project_path, std::nullopt);
  // Sub-agents record no usage.
  EXPECT_TRUE(d.usage.empty());

  // A meta.json that names the session itself is no parent.
  testing::write_file(root_ / "a-proj" / "mom" / "subagents" / "kid" / "meta.json", R"({"parent_session_id":"kid"})");
  const FileDelta self = parse(dir / "updates.jsonl");
  EXPECT_EQ(self.kind, model::SessionKind::Main);
  EXPECT_EQ(self.parent_key, std::nullopt);
  // With no parent it is a main session and records the turn's usage.
  EXPECT_EQ(self.usage.size(), 1u);
}

// Counts at the ends of the int64 range take no wrapped value.
TEST_F(GrokTest, CountsPastTheInt64Range) {
  const fs::path dir = root_ / "proj" / "s1";
  testing::write_file(dir / "summary.json", "{}");
  // Input at INT64_MIN less 1 cached read clamps to 0, and input 1 less a cached INT64_MIN clamps
  // to INT64_MAX instead of wrapping.
  testing::write_file(dir / "updates.jsonl",
                      ev(5, R"({"sessionUpdate":"turn_completed","prompt_id":"a","usage":{"modelUsage":{"m":)"
                            R"({"inputTokens":-9223372036854775808,"cachedReadTokens":1}}}})") +
                          ev(6, R"({"sessionUpdate":"turn_completed","prompt_id":"b","usage":{"modelUsage":{"m":)"
                                R"({"inputTokens":1,"cachedReadTokens":-9223372036854775808}}}})"));
  const FileDelta d = parse(dir / "updates.jsonl");
  ASSERT_EQ(d.usage.size(), 2u);
  EXPECT_EQ(d.usage[0].input, 0);
  EXPECT_EQ(d.usage[1].input, INT64_MAX);
}

// Event times in seconds (when the ms time is absent) or ms that lie past the
// year 9999, or beyond what ms can hold, are absent.
TEST_F(GrokTest, TimesOutOfRangeAreAbsent) {
  const fs::path dir = root_ / "proj" / "s1";
  testing::write_file(dir / "summary.json", "{}");
  // Builds a user chunk line with the given time field and no ms time.
  const auto at = [](const std::string& time) {
    return "{" + time + R"(,"params":{"update":{"sessionUpdate":"user_message_chunk","content":{"type":"text","text":"x"}}}})" "\n";
  };
  struct Case {
    std::string time;
    std::string ts;
  };
  // 253402300799 s is the largest time accepted here; one second more, or values whose ms would
  // overflow int64, give no time.
  const Case cases[] = {
      {R"("timestamp":1735787045)", "1735787045000"},
      {R"("timestamp":253402300799)", "253402300799000"},
      {R"("timestamp":253402300800)", "-"},
      {R"("timestamp":9223372036854775807)", "-"},
      {R"("timestamp":-9223372036854775807)", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // The second chunk joins the first, so the row's time is the first line's.
    testing::write_file(dir / "updates.jsonl", at(c.time) + at(R"("timestamp":2)"));
    const FileDelta d = parse(dir / "updates.jsonl");
    ASSERT_FALSE(d.messages.empty());
    EXPECT_EQ(d.messages[0].ts ? std::to_string(*d.messages[0].ts) : "-", c.ts);
  }
  // The ms time, where given, rules; past the year 9999 it is absent too.
  testing::write_file(dir / "updates.jsonl",
                      R"({"timestamp":7,"params":{"_meta":{"agentTimestampMs":253402300800000},"update":)"
                      R"({"sessionUpdate":"tool_call","toolCallId":"t"}}})" "\n");
  EXPECT_EQ(parse(dir / "updates.jsonl").messages.at(0).ts, 7000);
}

}  // namespace
}  // namespace lumivore_core::adapters::grok
