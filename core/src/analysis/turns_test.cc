/*
 * Tests turns() on hand-built messages and calls, changed_files() on single tool calls, and load()
 * against a fixture index. The small builders set only the fields a case needs. session() numbers
 * messages 0, 1, and so on as seq, so a turn's seq is its prompt's position.
 */
#include "analysis/turns.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/index_fixture.h"
#include "testing/test_index.h"

namespace lumivore_core::turns {
namespace {

using model::Message;
using model::MsgKind;

// Every other Message field keeps its default.
Message msg(MsgKind kind, std::string text, std::optional<std::int64_t> ts = std::nullopt) {
  Message m;
  m.kind = kind;
  m.text = std::move(text);
  m.ts = ts;
  return m;
}

Message user(std::string text, std::optional<std::int64_t> ts = std::nullopt) {
  return msg(MsgKind::User, std::move(text), ts);
}

// The input goes in text. A detail, when given, is what changed_files reads instead.
Message tool(std::string name, std::string input, std::optional<std::string> detail = std::nullopt) {
  Message m = msg(MsgKind::ToolCall, std::move(input));
  m.name = std::move(name);
  m.detail = std::move(detail);
  return m;
}

Message meta(std::optional<std::string> name, std::string text) {
  Message m = msg(MsgKind::Meta, std::move(text));
  m.name = std::move(name);
  return m;
}

// Numbers the messages as the index does.
std::vector<Message> session(std::vector<Message> messages) {
  for (std::size_t i = 0; i < messages.size(); ++i) messages[i].seq = static_cast<std::int64_t>(i);
  return messages;
}

// The arguments after input default to zero, so each test sets only what it checks.
index::UsageCall call(std::int64_t ts, std::int64_t input, std::int64_t output = 0, double cost = 0,
                   std::int64_t cache_writes = 0, std::int64_t cache_reads = 0) {
  index::UsageCall c;
  c.ts = ts;
  c.input = input;
  c.output = output;
  c.cost = cost;
  c.cache_writes = cache_writes;
  c.cache_reads = cache_reads;
  return c;
}

TEST(TurnsTest, PromptsOpenTurnsAndEarlierMessagesBelongToNone) {
  const auto messages = session({
      meta("title", "a preamble"),
      msg(MsgKind::Assistant, "hello"),
      user("look at [image] and [image][image]", 100),
      msg(MsgKind::Assistant, "ok", 150),
      user("二号", std::nullopt),
  });
  const std::vector<Turn> list = turns(messages, {}, {});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].n, 1u);
  EXPECT_EQ(list[0].seq, 2);
  EXPECT_EQ(list[0].ts, 100);
  EXPECT_EQ(list[0].prompt, "look at [image] and [image][image]");
  // Counts characters, not bytes: 34 here, and 2 for the second prompt's two CJK characters.
  EXPECT_EQ(list[0].prompt_chars, 34u);
  EXPECT_EQ(list[0].images, 3u);
  EXPECT_EQ(list[0].signals.reply_preview, "ok");
  EXPECT_EQ(list[1].n, 2u);
  EXPECT_EQ(list[1].seq, 4);
  EXPECT_EQ(list[1].ts, std::nullopt);
  EXPECT_EQ(list[1].prompt_chars, 2u);
  // An untimed prompt with nothing after it keeps all signals at their defaults.
  EXPECT_EQ(list[1].signals, Signals{});

  // Without a user message there are no turns, whatever else the session holds.
  EXPECT_TRUE(turns(session({meta(std::nullopt, "only meta"), msg(MsgKind::Assistant, "hi")}), {}, {}).empty());
}

TEST(TurnsTest, MessagesOfATurnGiveItsSignals) {
  Message failed = msg(MsgKind::ToolResult, "boom");
  failed.is_error = true;
  const std::string long_reply(250, 'r');
  // Turn one has one tool call, one failed result, a compaction with interruption-like text, an
  // interruption after white space, and a 250-character last reply.
  const auto messages = session({
      user("go"),
      msg(MsgKind::Assistant, "first"),
      tool("Bash", "ls"),
      failed,
      msg(MsgKind::ToolResult, "fine"),
      meta("compact", "[Request interrupted by user]"),
      meta(std::nullopt, " \t [Request interrupted by user]"),
      msg(MsgKind::Thinking, "hmm"),
      msg(MsgKind::Assistant, "second"),
      msg(MsgKind::Assistant, "  \n" + long_reply + "\n "),
      user("next"),
      meta("x", "<turn_aborted>"),
      msg(MsgKind::Assistant, ""),
      user("third"),
      meta(std::nullopt, "Step interrupted."),
      meta(std::nullopt, "a [Request interrupted] mid-text"),
  });
  const std::vector<Turn> list = turns(messages, {}, {});
  ASSERT_EQ(list.size(), 3u);
  const Signals& a = list[0].signals;
  EXPECT_EQ(a.tool_calls, 1u);
  EXPECT_EQ(a.tool_errors, 1u);
  // A compaction's text is not looked at.
  EXPECT_EQ(a.compactions, 1u);
  EXPECT_TRUE(a.interrupted);
  // The reply is trimmed to 250 r's, then clipped to 200 followed by the ellipsis.
  EXPECT_EQ(a.reply_preview, std::string(200, 'r') + "…");
  EXPECT_TRUE(list[1].signals.interrupted);
  // The last reply wins, even an empty one.
  EXPECT_EQ(list[1].signals.reply_preview, "");
  // "Step interrupted." starts the text and matches. The mid-text mark alone would not.
  EXPECT_TRUE(list[2].signals.interrupted);
  EXPECT_EQ(list[2].signals.compactions, 0u);
}

TEST(TurnsTest, FileChangingToolCallsNameTheirPaths) {
  struct Case {
    const char* name;
    Message call;
    std::vector<std::string> files;
  };
  // The cut-off inputs fail to parse and reach the marker search. The number and array inputs do
  // parse, so they stop at the key lookup and yield nothing.
  const Case cases[] = {
      {"json file_path", tool("Write", R"({"file_path":"a/b.txt","content":"x"})"), {"a/b.txt"}},
      {"any ASCII case", tool("EDIT", R"({"path":"p"})"), {"p"}},
      {"key order of the lookup, not of the object", tool("edit", R"({"path":"second","filePath":"first"})"),
       {"first"}},
      {"an empty string is a path", tool("edit", R"({"file_path":""})"), {""}},
      {"a number is no path", tool("Edit", R"({"path":12})"), {}},
      {"json that is no object", tool("Edit", R"(["a.txt"])"), {}},
      {"other tools change nothing", tool("Bash", R"({"file_path":"a"})"), {}},
      {"the detail is the input", tool("Write", "Write a.txt", R"({"file_path":"a.txt"})"), {"a.txt"}},
      {"patch headers",
       tool("apply_patch",
            "*** Begin Patch\n  *** Update File: x.rs  \n@@\n*** Add File: y.rs\n*** Delete File: z.rs\n*** End Patch"),
       {"x.rs", "y.rs", "z.rs"}},
      {"an input cut inside the marker's value", tool("Write", R"({"file_path": "/tmp/cut-off)"), {"/tmp/cut-off"}},
      {"an empty value is passed over", tool("str_replace_based_edit_tool", R"({"path": "", "path":"q)"), {"q"}},
      {"no marker", tool("Write", "not json at all"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(changed_files(c.call), c.files) << c.name;

  const auto messages = session({
      user("edit twice"),
      tool("Edit", R"({"file_path":"a.txt"})"),
      tool("MultiEdit", R"({"file_path":"b.txt"})"),
      tool("Edit", R"({"file_path":"a.txt"})"),
  });
  // a.txt is edited twice but listed once, in first-seen order.
  EXPECT_EQ(turns(messages, {}, {})[0].signals.files_changed, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(TurnsTest, DurationRunsToTheNextPromptOrTheLastTimedMessage) {
  struct Case {
    const char* name;
    std::vector<Message> messages;
    std::vector<std::int64_t> durations;
  };
  // Traced: 4000 − 1000 = 3000; a last turn with no timed body stays at 0; 1000 − 5000 clamps to
  // 0; an untimed next prompt falls back to the body's 1700 − 1000 = 700.
  const Case cases[] = {
      {"next prompt", {user("a", 1000), msg(MsgKind::Assistant, "x", 1500), user("b", 4000)}, {3000, 0}},
      {"last turn: its last timed message",
       {user("a", 1000), msg(MsgKind::Assistant, "x", 2500), msg(MsgKind::Assistant, "y")},
       {1500}},
      {"no timed message after the prompt", {user("a", 1000), msg(MsgKind::Assistant, "x")}, {0}},
      {"a prompt without time", {user("a"), msg(MsgKind::Assistant, "x", 5000), user("b", 9000)}, {0, 0}},
      {"a next prompt stamped earlier", {user("a", 5000), user("b", 1000)}, {0, 0}},
      {"a next prompt without time", {user("a", 1000), msg(MsgKind::Assistant, "x", 1700), user("b")}, {700, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<Turn> list = turns(session(c.messages), {}, {});
    std::vector<std::int64_t> durations;
    for (const Turn& t : list) durations.push_back(t.signals.duration_ms);
    EXPECT_EQ(durations, c.durations) << c.name;
  }
}

// A turn's window is [prompt, next prompt); the last one stays open.
TEST(TurnsTest, ModelCallsCountInTheirTurnsWindow) {
  const auto messages = session({
      user("a", 1000),
      msg(MsgKind::Assistant, "x", 1500),
      user("b", 2000),
      user("c"),
  });
  const std::vector<index::UsageCall> calls = {
      call(500, 1),                   // before every window
      call(1000, 10, 5, 0.25, 2, 3),  // at the prompt: this turn
      call(1900, 100, 50, 0.5),
      call(2000, 1000, 7, 1.0),  // at the next prompt: the next turn
      call(std::numeric_limits<std::int64_t>::max() - 1, 4),
  };
  const std::vector<index::UsageCall> subagent = {call(1200, 40, 2), call(2100, 300, 30, 9.0, 1, 1)};
  // Turn a spans [1000, 2000), taking 10+2+3+5 and 100+50, with the 1200 sub-agent call giving
  // 40+2. Turn b is open because no message after c has a time, so it takes 1000+7 and 4, plus the
  // sub-agent's 300+1+1+30 = 332.
  const std::vector<Turn> list = turns(messages, calls, subagent);
  ASSERT_EQ(list.size(), 3u);
  const Signals& a = list[0].signals;
  EXPECT_EQ(a.model_calls, 2u);
  EXPECT_EQ(a.tokens, 10 + 5 + 2 + 3 + 100 + 50);
  EXPECT_EQ(a.context_after, 100);
  EXPECT_EQ(a.subagent_tokens, 42);
  EXPECT_DOUBLE_EQ(a.cost, 0.75);
  // The next prompt has no time and no later message has one: open to the end.
  const Signals& b = list[1].signals;
  EXPECT_EQ(b.model_calls, 2u);
  EXPECT_EQ(b.tokens, 1007 + 4);
  EXPECT_EQ(b.context_after, 4);
  EXPECT_EQ(b.subagent_tokens, 332);
  EXPECT_DOUBLE_EQ(b.cost, 1.0);
  // A prompt without a time gets no calls.
  EXPECT_EQ(list[2].signals.model_calls, 0u);
  EXPECT_EQ(list[2].signals.subagent_tokens, 0);
}

// Left open, the first turn's window would also take the later turns' calls
// and count them twice. The call at 3000 falls to the untimed turn, which
// gets none.
TEST(TurnsTest, AWindowBeforeAnUntimedPromptEndsAtTheNextTimedMessage) {
  const auto messages = session({
      user("a", 1000),
      user("b"),
      msg(MsgKind::Assistant, "reply to b"),
      msg(MsgKind::ToolResult, "out", 3000),
      user("c", 5000),
  });
  const std::vector<index::UsageCall> calls = {call(1500, 1), call(2999, 10), call(3000, 100), call(6000, 1000)};
  const std::vector<index::UsageCall> subagent = {call(2000, 7), call(5500, 70)};
  // Turn a's window is [1000, 3000), giving 1 + 10 and sub-agent 7. Its body is empty, so its
  // duration stays 0. Turn c, last and open, takes only the call at 6000 and the sub-agent call at
  // 5500.
  const std::vector<Turn> list = turns(messages, calls, subagent);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].signals.model_calls, 2u);
  EXPECT_EQ(list[0].signals.tokens, 11);
  EXPECT_EQ(list[0].signals.subagent_tokens, 7);
  EXPECT_EQ(list[0].signals.duration_ms, 0);
  EXPECT_EQ(list[1].signals.model_calls, 0u);
  EXPECT_EQ(list[2].signals.model_calls, 1u);
  EXPECT_EQ(list[2].signals.tokens, 1000);
  EXPECT_EQ(list[2].signals.subagent_tokens, 70);
}

// IndexFixture supplies db(), the reader that load() queries.
class TurnsLoadTest : public testing::IndexFixture {};

// claude:p has three prompts, the last without a time, and two sub-agents:
// agent-a (one call, 2:30) and agent-b (none).
TEST_F(TurnsLoadTest, ReadsTheSessionAndItsDirectSubagents) {
  const auto loaded = load(db(), "claude:p");
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  ASSERT_EQ(loaded->size(), 3u);
  const Turn& first = (*loaded)[0];
  EXPECT_EQ(first.prompt, "please refactor the parser");
  EXPECT_EQ(first.signals.duration_ms, 2 * testing::kHour);
  EXPECT_EQ(first.signals.tool_calls, 1u);
  EXPECT_EQ(first.signals.model_calls, 1u);
  // With a single model call, tokens minus context_after is that call's output: 3,300,000 −
  // 3,200,000.
  EXPECT_EQ(first.signals.tokens, 3'300'000);
  EXPECT_EQ(first.signals.context_after, 3'200'000);
  // Comes from the one sub-agent call inside the first turn's window. The sub-agent without calls
  // adds nothing.
  EXPECT_EQ(first.signals.subagent_tokens, 2'000'000);
  EXPECT_NEAR(first.signals.cost, 5.85, 1e-9);
  EXPECT_EQ(first.signals.reply_preview, "Parser refactored.\nThe tokenizer now streams tokens");
  const Turn& second = (*loaded)[1];
  EXPECT_EQ(second.signals.model_calls, 1u);
  EXPECT_EQ(second.signals.tokens, 1'100'000);
  // The last prompt has no time, so it gets no model calls.
  EXPECT_EQ((*loaded)[2].signals.model_calls, 0u);

  // An unknown key is no error: the empty queries give an empty list.
  const auto none = load(db(), "claude:nothing-here");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(TurnsLoadErrorTest, AFailingQueryIsReturned) {
  testing::TempDir dir;
  testing::TestIndex broken(dir / "index.db");
  // Without the usage table the call query fails, and its SQLite message reaches the caller
  // unchanged.
  ASSERT_TRUE(broken.writer().conn().exec("DROP TABLE usage"));
  const auto loaded = load(broken.reader(), "claude:p");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().to_string(), "no such table: usage");
}

}  // namespace
}  // namespace lumivore_core::turns
