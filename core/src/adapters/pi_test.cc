/*
 * Tests the pi-family adapter: roots taken from the environment, session ids from file names, keys
 * of main and sub-agent logs, discovery, and parsing. The parsing tests cover a log holding every
 * record type, reads in growths, resumed reads, forks, hand-off blocks, usage counts, titles, and
 * two fixture logs. The PiTest fixture points LUMIVORE_HOME at a temporary home and unsets the
 * agents' variables, so every root resolves below that home. write() appends lines and records
 * line offsets in offsets_, which tests compare with message offsets and dedup keys.
 */
#include "adapters/pi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "adapters/pi_record.h"
#include "testing/adapter_rows.h"

namespace lumivore_core::adapters::pi {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;
using model::UsageRow;
using testing::describe;
using testing::ms;
using testing::ts;


class PiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected roots in these tests sit below this directory, so it stands as the home for
    // "~"; the variables are unset so that the surrounding environment cannot move the roots.
    env_.set("LUMIVORE_HOME", home_.string())
        .unset("QW_HOME")
        .unset("PI_CODING_AGENT_SESSION_DIR")
        .unset("PI_CODING_AGENT_DIR")
        .unset("PI_CONFIG_DIR");
  }

  // offsets_ gets the byte offset of each line written; MainLogReadsEveryRecordType indexes it by
  // line number in main_log().
  void write(const fs::path& p, const std::vector<std::string>& lines) { testing::append_lines(p, lines, offsets_); }

  // The FileRef takes the file's current size, so the read covers everything written so far; start
  // and state let a test resume a read.
  FileDelta parse(const Pi& pi, const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    const FileRef file{p, fs::file_size(p), 0, pi.agent()};
    auto delta = pi.parse(file, start, std::move(state));
    EXPECT_TRUE(delta) << delta.error().to_string();
    return std::move(delta).value();
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path home_ = dir_ / "home";
  fs::path root_ = home_ / ".pi" / "agent" / "sessions";
  std::vector<std::uint64_t> offsets_;
};

TEST_F(PiTest, RootsFromTheEnvironment) {
  // One environment setup with the roots it should give for pi and omp.
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> profiles;  // directories below ~/.omp/profiles
    std::vector<std::string> pi, omp;   // relative to home unless absolute
  };
  const std::string abs = (dir_ / "abs").string();
  // The empty SESSION_DIR cases show an empty variable falling through to the next rule. The
  // absolute SESSION_DIR case shows it winning over PI_CODING_AGENT_DIR. The last case shows the
  // profiles listed in sorted order, "a" before "b", whatever their creation order.
  const std::vector<Case> cases = {
      {{}, {}, {".pi/agent/sessions"}, {".omp/agent/sessions"}},
      {{{"PI_CODING_AGENT_SESSION_DIR", "~/s"}}, {}, {"s"}, {".omp/agent/sessions"}},
      {{{"PI_CODING_AGENT_SESSION_DIR", ""}, {"PI_CODING_AGENT_DIR", "~/pa"}},
       {},
       {"pa/sessions"},
       {".omp/agent/sessions"}},
      {{{"PI_CODING_AGENT_SESSION_DIR", ""}}, {}, {".pi/agent/sessions"}, {".omp/agent/sessions"}},
      {{{"PI_CODING_AGENT_SESSION_DIR", abs}, {"PI_CODING_AGENT_DIR", "~/pa"}}, {}, {abs}, {".omp/agent/sessions"}},
      // "~" alone is not expanded: a relative path.
      {{{"PI_CODING_AGENT_DIR", "~"}}, {}, {"~/sessions"}, {".omp/agent/sessions"}},
      {{{"PI_CONFIG_DIR", ".omp2"}}, {}, {".pi/agent/sessions"}, {".omp2/agent/sessions"}},
      {{{"PI_CONFIG_DIR", abs}}, {}, {".pi/agent/sessions"}, {abs + "/agent/sessions"}},
      {{{"PI_CONFIG_DIR", ""}},
       {"b", "a"},
       {".pi/agent/sessions"},
       {".omp/agent/sessions", ".omp/profiles/a/agent/sessions", ".omp/profiles/b/agent/sessions"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own home, so profile directories made for one case are not seen by the
    // next.
    testing::TempDir home;
    testing::ScopedEnv env;
    env.set("LUMIVORE_HOME", home.path().string());
    for (const auto& [name, value] : c.env) env.set(name, value);
    for (const std::string& p : c.profiles) fs::create_directories(home.path() / ".omp" / "profiles" / p);
    auto expect = [&](const std::vector<std::string>& rel) {
      std::vector<fs::path> out;
      for (const std::string& r : rel)
        out.push_back(r.starts_with("/") || r.starts_with("~") ? fs::path(r) : home.path() / r);
      return out;
    };
    const std::string label = c.env.empty() ? "defaults" : c.env[0].first + "=" + c.env[0].second;
    EXPECT_EQ(Pi::pi().roots(), expect(c.pi)) << label;
    EXPECT_EQ(Pi::omp().roots(), expect(c.omp)) << label;
    // PopAgent's root does not depend on any of these variables.
    EXPECT_EQ(Pi::popagent().roots(), expect({".popagent/sessions"})) << label;
  }
  EXPECT_EQ(Pi::omp().agent(), model::Agent::Omp);
  EXPECT_EQ(Pi::pi().agent(), model::Agent::Pi);
  EXPECT_EQ(Pi::popagent().agent(), model::Agent::PopAgent);
}

TEST_F(PiTest, SessionIdFromTheFileName) {
  // When nothing follows the first "_" the whole stem is the id ("x_"), a leading "_" leaves the
  // rest ("z"), and only the first "_" splits ("b_c").
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2024-01-01T00-00-00_abc.jsonl", "abc"}, {"abc.jsonl", "abc"}, {"x_.jsonl", "x_"},
      {"a_b_c.jsonl", "b_c"},                    {"_z.jsonl", "z"},     {"", ""},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(session_id(fs::path("/r/p") / name), id) << name;
}

TEST_F(PiTest, KeysOfMainAndSubAgentLogs) {
  // These empty logs are parent sessions: the directory beside each, named after its stem, holds
  // its sub-agents, so "2024_S" is the directory of parent session "S".
  for (const char* parent : {"p/2024_S.jsonl", "p/2024_S/T.jsonl", "p/ses.jsonl"})
    testing::write_file(root_ / parent, "");
  testing::write_file(root_.parent_path() / "sessions.jsonl", "");  // beside the root: not a parent
  struct Case {
    std::string file;  // below the root, or absolute
    std::string key, parent_key;
  };
  const std::string outside = (dir_ / "elsewhere" / "2024_out.jsonl").string();
  // A main log's key is the agent id and the session id. A sub-agent's is its parent's id and its
  // path below the parent's directory without extension, with the parent's key as parent_key. A
  // log outside the root keys by its file name alone.
  const std::vector<Case> cases = {
      {"p/2024-01-01T00-00-00_abc.jsonl", "pi:abc", ""},
      {"p/abc.jsonl", "pi:abc", ""},
      {"p/x_.jsonl", "pi:x_", ""},
      {"top.jsonl", "pi:top", ""},
      {"p/2024_S/child.jsonl", "pi:S/child", "pi:S"},
      {"p/2024_S/sub/deep.jsonl", "pi:S/sub/deep", "pi:S"},
      {"p/2024_S/T/x.jsonl", "pi:S/T/x", "pi:S"},  // the parent nearest the root wins
      {"p/ses/run_1.jsonl", "pi:ses/run_1", "pi:ses"},
      {outside, "pi:out", ""},
  };
  const Pi pi = Pi::pi();
  for (const Case& c : cases) {
    const fs::path file = c.file.starts_with("/") ? fs::path(c.file) : root_ / c.file;
    // A single message record without a header, so every key comes from the path.
    testing::write_file(file, R"({"type":"message"})" "\n");
    const FileDelta d = parse(pi, file);
    EXPECT_EQ(d.key, c.key) << c.file;
    // native_id is the key without its "pi:" prefix, three characters.
    EXPECT_EQ(d.native_id, c.key.substr(3)) << c.file;
    EXPECT_EQ(ParseState::from_json(d.state).value().key, c.key) << c.file;
    if (c.parent_key.empty()) {
      EXPECT_EQ(d.kind, model::SessionKind::Main) << c.file;
      EXPECT_EQ(d.parent_key, std::nullopt) << c.file;
      EXPECT_EQ(d.source, std::nullopt) << c.file;
    } else {
      EXPECT_EQ(d.kind, model::SessionKind::Subagent) << c.file;
      EXPECT_EQ(d.parent_key, c.parent_key) << c.file;
      EXPECT_EQ(d.source, "subagent") << c.file;
    }
  }
  // A main session keeps the key its state holds; a sub-agent's comes from
  // its path.
  ParseState kept;
  kept.key = "pi:from-header";
  // The state's key from an earlier read beats the path for a main log.
  EXPECT_EQ(parse(pi, root_ / "p/abc.jsonl", 0, kept).key, "pi:from-header");
  EXPECT_EQ(parse(pi, root_ / "p/2024_S/child.jsonl", 0, kept).key, "pi:S/child");
}

TEST_F(PiTest, DiscoveryWalksEveryRootInOrder) {
  // An empty PI_CONFIG_DIR means the default ~/.omp, whose profiles are searched too.
  env_.set("PI_CONFIG_DIR", "");
  const fs::path omp = home_ / ".omp";
  for (const char* f : {"agent/sessions/p/a.jsonl", "profiles/w/agent/sessions/q/b.jsonl",
                        "profiles/w/agent/sessions/q/b.json", "agent/other.jsonl"})
    testing::write_file(omp / f, "{}\n");
  // Only .jsonl files below a root are found: "b.json" and "agent/other.jsonl", beside the root,
  // are not.
  const std::vector<FileRef> files = Pi::omp().discover();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, omp / "agent/sessions/p/a.jsonl");
  // Files come in root order, the main root before its profiles.
  EXPECT_EQ(files[1].path, omp / "profiles/w/agent/sessions/q/b.jsonl");
  EXPECT_EQ(files[1].agent, model::Agent::Omp);
  // The size is that of "{}\n", three bytes.
  EXPECT_EQ(files[1].size, 3u);
  // PopAgent's root does not exist here, which gives no files.
  EXPECT_TRUE(Pi::popagent().discover().empty());
}

// Every record type and message role, in one main log.
std::vector<std::string> main_log() {
  return {
      R"({"type":"session","version":3,"id":"abc",)" + ts(1) + R"(,"cwd":"/work/proj"})",
      R"({"type":"model_change",)" + ts(1) + R"(,"provider":"anthropic","modelId":"anthropic/claude-x"})",
      R"({"type":"thinking_level_change",)" + ts(1) + R"(,"thinkingLevel":"high"})",
      R"({"type":"message","id":"u1",)" + ts(2) +
          R"(,"message":{"role":"user","content":[{"type":"text","text":"  <chat-history-summary>old</chat-history-summary>\n do X\nmore"}]}})",
      R"({"type":"message","id":"m1",)" + ts(3) +
          R"(,"message":{"role":"assistant","model":"openai/gpt-y","content":[{"type":"text","text":"  "},{"type":"thinking","thinking":"hmm"},{"type":"toolCall","name":"read","arguments":{"path":"a.txt"},"intent":"Look"},{"type":"toolCall"}],"usage":{"input":10,"output":5,"cacheRead":7,"cacheWrite":100,"cacheWrite1h":40,"reasoning":3,"reasoningTokens":7},"stopReason":"error","errorMessage":"boom"}})",
      R"({"type":"message","id":"t1",)" + ts(4) +
          R"(,"message":{"role":"toolResult","toolName":"read","content":[{"type":"text","text":"body"}],"isError":true,"usage":{"input":1}}})",
      R"({"type":"message",)" + ts(5) +
          R"(,"message":{"role":"bashExecution","command":"ls -la\nsecond","output":"out","exitCode":2}})",
      R"({"type":"message",)" + ts(6) + R"(,"message":{"role":"user","attribution":"agent","content":"from agent"}})",
      R"({"type":"message","timestamp":"2030-01-01T00:00:00Z","message":{"role":"system","content":"sys"}})",
      R"({"type":"message",)" + ts(8) + R"(,"message":{"role":"hookMessage","customType":"hook","content":"hook said"}})",
      R"({"type":"message",)" + ts(9) + R"(,"message":{"role":"branchSummary","summary":"sum"}})",
      R"({"type":"custom_message",)" + ts(10) + R"(,"customType":"note","content":[{"type":"text","text":"custom"}]})",
      R"({"type":"compaction",)" + ts(11) + R"(,"summary":"the summary","usage":{"output":4}})",
      R"({"type":"branch_summary",)" + ts(12) + R"(,"summary":5})",
      R"({"type":"usage","id":"u9",)" + ts(13) + R"(,"model":"x/y-model","usage":{"input":2,"output":1}})",
      R"({"type":"usage",)" + ts(14) + R"(,"usage":{"reasoning":9}})",
      R"({"type":"title","title":"  AI named  "})",
      R"({"type":"title_change","title":"Mine","source":"user"})",
      R"({"type":"title","title":"   ","source":"user"})",
      R"({"type":"session_info","name":" Refactor "})",
      R"({"type":"model_change","modelId":"later-model"})",
      R"({"type":"message",)" + ts(15) + R"(,"message":{"role":"user","content":"second prompt"}})",
      R"({"type":"message",)" + ts(16) +
          R"(,"message":{"role":"user","content":"<chat-history-summary>only the block</chat-history-summary>  "}})",
      R"({"type":"message", broken)",
      R"({"message":{"_0":{"type":"message",)" + ts(17) +
          R"(,"message":{"role":"assistant","content":[{"type":"text","text":"wrapped"}]}}}})",
      R"({"type":"mystery",)" + ts(59) + "}",
      R"({"type":"message","message":{"role":"user","content":"no time","timestamp":1735787040000}})",
  };
}

TEST_F(PiTest, MainLogReadsEveryRecordType) {
  const fs::path log = root_ / "p" / "2025-01-02_file-id.jsonl";
  write(log, main_log());
  // A half-written last line is left for the next read.
  testing::append_file(log, R"({"type":"message",)");  // still being written
  const FileDelta d = parse(Pi::pi(), log);

  EXPECT_EQ(d.key, "pi:abc");
  EXPECT_EQ(d.native_id, "abc");
  EXPECT_EQ(d.kind, model::SessionKind::Main);
  // 18 is the length of the unfinished line, so the read stops at its start.
  EXPECT_EQ(d.offset, fs::file_size(log) - 18);
  EXPECT_EQ(d.project_path, "/work/proj");
  EXPECT_EQ(d.ai_title, "AI named");
  EXPECT_EQ(d.custom_title, "Refactor");
  EXPECT_EQ(d.first_prompt, "do X");
  // The assistant message's model beats both model changes; the late one changes only the state.
  EXPECT_EQ(d.model, "gpt-y");
  EXPECT_EQ(d.source, std::nullopt);
  EXPECT_EQ(d.created_at, ms(0));  // the untimed record's message time
  // Neither the system message's later time nor the unknown record's ms(59) reaches the span.
  EXPECT_EQ(d.updated_at, ms(17));
  // "do X", "second prompt" and "no time" count; the agent-attributed text and the hand-off-only
  // message do not. The single assistant message counted is "wrapped", since m1's only text block
  // is blank.
  EXPECT_EQ(d.user_msgs, 3);
  EXPECT_EQ(d.assistant_msgs, 1);
  // Each entry reads kind, [name], text, then " !" for an error row; untimed rows end in " @-", as
  // later tests show.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "meta [handoff] <chat-history-summary>old</chat-history-summary>",
                             "user do X\nmore",
                             "thinking hmm",
                             "tool_call [read] a.txt",
                             "tool_call [tool] null",
                             "meta [error] boom !",
                             "tool_result [read] body !",
                             "tool_call [bash] ls -la",
                             "tool_result [bash] out !",
                             "meta from agent",
                             "meta [hook] hook said",
                             "meta [branchSummary] sum",
                             "meta [note] custom",
                             "meta [compact] Conversation compacted",
                             "meta [branch] Branch summary",
                             "user second prompt",
                             "meta [handoff] <chat-history-summary>only the block</chat-history-summary>",
                             "assistant wrapped",
                             "user no time",
                         }));
  EXPECT_EQ(d.messages[3].detail, "Look\n{\n  \"path\": \"a.txt\"\n}");
  EXPECT_EQ(d.messages[4].detail, "null");
  EXPECT_EQ(d.messages[7].detail, "ls -la\nsecond");
  EXPECT_EQ(d.messages[13].detail, "the summary");
  EXPECT_EQ(d.messages[14].detail, std::nullopt);
  EXPECT_EQ(d.messages[1].offset, static_cast<std::int64_t>(offsets_[3]));
  EXPECT_EQ(d.messages[17].offset, static_cast<std::int64_t>(offsets_[24]));

  ASSERT_EQ(d.usage.size(), 4u);
  EXPECT_EQ(d.usage[0], (UsageRow{.dedup_key = "pi:m1:" + std::to_string(ms(3)), .ts = ms(3), .model = "gpt-y",
                                  .effort = "high", .input = 10, .output = 5, .cache_write_5m = 60,
                                  .cache_write_1h = 40, .cache_read = 7, .reasoning = 7}));
  // A tool result takes the state's model and the ":tool" suffix.
  EXPECT_EQ(d.usage[1], (UsageRow{.dedup_key = "pi:t1:" + std::to_string(ms(4)) + ":tool", .ts = ms(4),
                                  .model = "gpt-y", .effort = "high", .input = 1}));
  // No id: the state's key and the line.
  EXPECT_EQ(d.usage[2], (UsageRow{.dedup_key = "pi:abc@" + std::to_string(offsets_[12]), .ts = ms(11),
                                  .model = "gpt-y", .effort = "high", .output = 4}));
  // The usage record's own model, cut to its tail, beats the state's.
  EXPECT_EQ(d.usage[3], (UsageRow{.dedup_key = "pi:u9:" + std::to_string(ms(13)), .ts = ms(13),
                                  .model = "y-model", .effort = "high", .input = 2, .output = 1}));

  const ParseState state = ParseState::from_json(d.state).value();
  EXPECT_EQ(state.key, "pi:abc");
  // The late model change reached only the state.
  EXPECT_EQ(state.model, "later-model");
  EXPECT_EQ(state.effort, "high");
  EXPECT_TRUE(state.has_prompt);
  // The header names no parent session, so no history start is set.
  EXPECT_EQ(state.history_start, std::nullopt);
}

// Without the late model change: a read's model is the first one it saw
// a model change name when it has no assistant message naming one, so a
// growth holding only that record changes the session's model (below).
TEST_F(PiTest, LogReadInGrowthsGivesTheSameIndexRows) {
  std::vector<std::string> lines = main_log();
  // Guards the index before the late model change is erased.
  ASSERT_TRUE(lines[20].find("later-model") != std::string::npos);
  lines.erase(lines.begin() + 20);
  // Checks that reading the log in growths gives the same rows as one read, with two sets of line
  // counts handed to the helper.
  testing::expect_growths_match_once(Pi::pi(), root_ / "p" / "2025-01-02_file-id.jsonl", lines, {2, 6, 20}, {4, 12, 22},
                                     dir_.path());
}

// A resumed read gives the session no model from a model change once an
// earlier read named one, so the session's model is the one a read of the
// whole log gives.
TEST_F(PiTest, ReadWithoutAssistantTakesItsFirstModelChange) {
  const fs::path log = root_ / "p" / "m.jsonl";
  // A first read in which an assistant names "a/one" and a later change names "two".
  write(log, {R"({"type":"message",)" + ts(1) + R"(,"message":{"role":"assistant","model":"a/one","content":[]}})",
              R"({"type":"model_change","modelId":"two"})"});
  const FileDelta once = parse(Pi::pi(), log);
  EXPECT_EQ(once.model, "one");
  const ParseState state = ParseState::from_json(once.state).value();
  EXPECT_EQ(state.model, "two");
  // The growth holds only model changes, and the resumed read has a state naming a model.
  write(log, {R"({"type":"model_change","modelId":"three"})", R"({"type":"model_change","modelId":"four"})"});
  const FileDelta resumed = parse(Pi::pi(), log, once.offset, state);
  // The delta gets no model from the growth, matching a whole read, whose model stays "one"; the
  // state still follows the last change.
  EXPECT_EQ(resumed.model, std::nullopt);
  EXPECT_EQ(ParseState::from_json(resumed.state).value().model, "four");
  const fs::path fresh = root_ / "p" / "n.jsonl";
  write(fresh, {R"({"type":"model_change","modelId":"two"})"});
  const FileDelta first = parse(Pi::pi(), fresh);
  // A fresh read with no assistant message takes its first model change.
  EXPECT_EQ(first.model, "two");
}

TEST_F(PiTest, ForkIgnoresTheCopiedHistory) {
  // The header's time, ms(5), becomes the history start. The ms(1) message before it was read
  // already, while the ms(2) records after it are copies of the parent.
  const std::vector<std::string> lines = {
      R"({"type":"message",)" + ts(1) + R"(,"message":{"role":"user","content":"before the header"}})",
      R"({"type":"session","id":"fork1",)" + ts(5) + R"(,"parentSession":"/x/parent.jsonl","title":"Forked"})",
      R"({"type":"message",)" + ts(2) + R"(,"message":{"role":"user","content":"copied"}})",
      R"({"type":"title",)" + ts(2) + R"(,"title":"Old title","source":"user"})",
      R"({"type":"title_change",)" + ts(2) + R"(,"title":"Ignored"})",
      R"({"type":"model_change",)" + ts(2) + R"(,"modelId":"old-model"})",
      R"({"type":"message","message":{"role":"user","content":"untimed"}})",
      R"({"type":"message",)" + ts(6) + R"(,"message":{"role":"user","content":"own"}})",
  };
  const fs::path main_log = root_ / "p" / "f.jsonl";
  write(main_log, lines);
  FileDelta d = parse(Pi::pi(), main_log);
  EXPECT_EQ(d.key, "pi:fork1");
  EXPECT_EQ(d.source, "fork");
  EXPECT_EQ(d.ai_title, "Forked");
  // A "title" record passes the history filter, so the ms(2) title still sets the custom title,
  // while the title_change and the model change are dropped.
  EXPECT_EQ(d.custom_title, "Old title");
  EXPECT_EQ(d.model, std::nullopt);
  // The untimed message passes the filter and shows " @-".
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user before the header", "user untimed @-", "user own"}));
  EXPECT_EQ(d.created_at, ms(1));
  EXPECT_EQ(ParseState::from_json(d.state).value().history_start, ms(5));

  // In a sub-agent's log the header neither takes the key nor marks a fork.
  testing::write_file(root_ / "p" / "par.jsonl", "");
  const fs::path sub = root_ / "p" / "par" / "s.jsonl";
  write(sub, lines);
  d = parse(Pi::pi(), sub);
  // The key comes from the path, the native id from the header, and the source stays "subagent";
  // the copied history is still skipped.
  EXPECT_EQ(d.key, "pi:par/s");
  EXPECT_EQ(d.native_id, "fork1");
  EXPECT_EQ(d.source, "subagent");
  EXPECT_EQ(describe(d).size(), 3u);
}

TEST_F(PiTest, HandOffBlocksAndAttribution) {
  struct Case {
    std::string content;  // the JSON of the user message's content
    std::vector<std::string> messages;
    std::int64_t user_msgs;
  };
  // Two closed blocks give two hand-off rows and then the user's words. An unclosed block takes
  // everything. A marker after other text stays in the user row. Blank content gives nothing. An
  // image block is counted as a user message.
  const std::vector<Case> cases = {
      {R"("<chat-history-summary>a</chat-history-summary><chat-history-summary>b</chat-history-summary> go")",
       {"meta [handoff] <chat-history-summary>a</chat-history-summary>",
        "meta [handoff] <chat-history-summary>b</chat-history-summary>", "user go"},
       1},
      {R"("<chat-history-summary>never closed\ngo")", {"meta [handoff] <chat-history-summary>never closed\ngo"}, 0},
      {R"("text <chat-history-summary>x</chat-history-summary>")",
       {"user text <chat-history-summary>x</chat-history-summary>"}, 1},
      {R"(" \n ")", {}, 0},
      {R"([{"type":"image"}])", {"user [image]"}, 1},
  };
  for (const Case& c : cases) {
    const fs::path log = root_ / "p" / "h.jsonl";
    fs::remove(log);
    write(log, {R"({"type":"message",)" + ts(1) + R"(,"message":{"role":"user","content":)" + c.content + "}}"});
    const FileDelta d = parse(Pi::pi(), log);
    EXPECT_EQ(describe(d), c.messages) << c.content;
    EXPECT_EQ(d.user_msgs, c.user_msgs) << c.content;
    // A first prompt exists exactly when a user message was counted.
    EXPECT_EQ(d.first_prompt.has_value(), c.user_msgs > 0) << c.content;
  }
}

TEST_F(PiTest, UsageCountsAndBashExitCodes) {
  struct UsageCase {
    std::string usage;
    std::optional<std::array<std::int64_t, 6>> row;  // input, output, 5m, 1h, read, reasoning
  };
  // Row order is input, output, five-minute, one-hour, cache read, reasoning. Negative and
  // fractional counts read as 0, reasoning alone or all-zero counts give no row, maximal counts
  // saturate the check instead of overflowing, and a non-object usage gives nothing.
  const std::vector<UsageCase> usage_cases = {
      {R"({"input":10,"output":5,"cacheWrite":100,"cacheWrite1h":40})", {{10, 5, 60, 40, 0, 0}}},
      {R"({"input":10,"output":5,"cacheWrite":100,"cacheWrite1h":150})", {{10, 5, 0, 100, 0, 0}}},
      {R"({"output":1,"reasoning":3,"reasoningTokens":7})", {{0, 1, 0, 0, 0, 7}}},
      {R"({"cacheRead":5,"input":-3,"output":1.5})", {{0, 0, 0, 0, 5, 0}}},
      {R"({"input":0,"output":0})", std::nullopt},
      {R"({"reasoning":9})", std::nullopt},
      {R"({"input":9223372036854775807,"output":9223372036854775807})", {{INT64_MAX, INT64_MAX, 0, 0, 0, 0}}},
      {R"("10")", std::nullopt},
  };
  for (const UsageCase& c : usage_cases) {
    const fs::path log = root_ / "p" / "u.jsonl";
    fs::remove(log);
    // The second record is untimed and never gives a row, so each case expects one row or none.
    write(log, {R"({"type":"usage",)" + ts(1) + R"(,"usage":)" + c.usage + "}",
                R"({"type":"usage","usage":)" + c.usage + "}"});
    const FileDelta d = parse(Pi::pi(), log);
    if (!c.row) {
      EXPECT_TRUE(d.usage.empty()) << c.usage;
      continue;
    }
    ASSERT_EQ(d.usage.size(), 1u) << c.usage;
    const UsageRow& u = d.usage[0];
    EXPECT_EQ((std::array<std::int64_t, 6>{u.input, u.output, u.cache_write_5m, u.cache_write_1h, u.cache_read,
                                           u.reasoning}),
              *c.row)
        << c.usage;
  }

  // Any integer other than 0, -1 included, is an error; a fractional or missing code is not.
  const std::vector<std::pair<std::string, bool>> exit_cases = {
      {R"(,"exitCode":0)", false}, {R"(,"exitCode":2)", true}, {R"(,"exitCode":-1)", true},
      {R"(,"exitCode":2.5)", false}, {"", false},
  };
  for (const auto& [member, error] : exit_cases) {
    const fs::path log = root_ / "p" / "b.jsonl";
    fs::remove(log);
    write(log, {R"({"type":"message","message":{"role":"bashExecution","command":"make")" + member + "}}"});
    const FileDelta d = parse(Pi::pi(), log);
    ASSERT_EQ(d.messages.size(), 2u) << member;
    EXPECT_EQ(d.messages[1].is_error, error) << member;
    // The record is untimed, so the result row ends in " @-".
    EXPECT_EQ(describe(d)[1], std::string("tool_result [bash] ") + (error ? " !" : "") + " @-") << member;
  }
}

TEST_F(PiTest, SessionNameIsTheAiTitleOfPopAgentOnly) {
  for (const Pi& adapter : {Pi::pi(), Pi::omp(), Pi::popagent()}) {
    const fs::path log = adapter.roots()[0] / "p" / "n.jsonl";
    write(log, {R"({"type":"session_info","name":"Refactor"})"});
    const FileDelta d = parse(adapter, log);
    const bool pop = adapter.agent() == model::Agent::PopAgent;
    // With no header the key is the agent id and the file name.
    EXPECT_EQ(d.key, std::string(adapter.agent().id()) + ":n");
    EXPECT_EQ(d.ai_title, pop ? std::optional<std::string>("Refactor") : std::nullopt);
    EXPECT_EQ(d.custom_title, pop ? std::nullopt : std::optional<std::string>("Refactor"));
  }
}

TEST_F(PiTest, ResumedOmpLogAppliesItsTitleAgain) {
  // The title record comes before the header.
  const fs::path log = home_ / ".omp" / "agent" / "sessions" / "p" / "2025_o1.jsonl";
  write(log, {
                 R"({"type":"title","title":"Named by me","source":"user"})",
                 R"({"type":"session","id":"o1",)" + ts(1) + R"(,"cwd":"/w"})",
                 R"({"type":"message",)" + ts(2) + R"(,"message":{"role":"user","content":"hi"}})",
             });
  const FileDelta first = parse(Pi::omp(), log);
  EXPECT_EQ(first.custom_title, "Named by me");
  const ParseState state = ParseState::from_json(first.state).value();
  write(log, {R"({"type":"message",)" + ts(3) + R"(,"message":{"role":"user","content":"more"}})"});

  // The growth holds no title, yet the test expects an omp read to carry the custom title again.
  const FileDelta resumed = parse(Pi::omp(), log, first.offset, state);
  EXPECT_EQ(resumed.key, "omp:o1");
  EXPECT_EQ(resumed.custom_title, "Named by me");
  EXPECT_EQ(describe(resumed), std::vector<std::string>{"user more"});
  // The state's has_prompt keeps "more" from becoming the first prompt.
  EXPECT_EQ(resumed.first_prompt, std::nullopt);

  // The same log read as pi's gets no refresh.
  const Pi as_pi({log.parent_path().parent_path()}, model::Agent::Pi);
  EXPECT_EQ(parse(as_pi, log, first.offset, state).custom_title, std::nullopt);
}

TEST_F(PiTest, MissingLogIsAnError) {
  const FileRef file{root_ / "p" / "gone.jsonl", 10, 0, model::Agent::Pi};
  auto d = Pi::pi().parse(file, 0, {});
  ASSERT_FALSE(d);
  // The error text is the system's message for a missing file.
  EXPECT_EQ(d.error().to_string(), "No such file or directory");
}

TEST(PiRecordTest, ModelTail) {
  EXPECT_EQ(model_tail("anthropic/claude-x"), "claude-x");
  EXPECT_EQ(model_tail("a/b/c"), "c");
  EXPECT_EQ(model_tail("plain"), "plain");
  // A trailing "/" leaves an empty tail.
  EXPECT_EQ(model_tail("trailing/"), "");
}

// The current format, written by the agent's own session manager
// (testdata/pi/make_fixture.mjs).
TEST_F(PiTest, CurrentFormatWrittenByTheAgent) {
  const fs::path dir = testing::source_dir() / "core" / "src" / "adapters" / "testdata" / "pi" / "current";
  // Points pi's root at the fixture directory, which holds one log.
  env_.set("PI_CODING_AGENT_SESSION_DIR", dir.string());
  const Pi pi = Pi::pi();
  const std::vector<FileRef> files = pi.discover();
  ASSERT_EQ(files.size(), 1u);
  auto d = pi.parse(files[0], 0, {});
  ASSERT_TRUE(d) << d.error().to_string();
  const std::string id = "01a27821-1f41-76af-986f-57dc91b11446";
  EXPECT_EQ(d->key, "pi:" + id);
  EXPECT_EQ(d->native_id, id);
  // The whole file is read, so the offset is the file's size.
  EXPECT_EQ(d->offset, files[0].size);
  EXPECT_EQ(d->project_path, "/work/demo");
  EXPECT_EQ(d->custom_title, "Listing files");
  EXPECT_EQ(d->first_prompt, "List the files");
  EXPECT_EQ(d->model, "claude-sonnet-4-5");
  EXPECT_EQ(d->created_at, 1778390166340);
  EXPECT_EQ(d->updated_at, 1778390166348);
  EXPECT_EQ(describe(*d), (std::vector<std::string>{"user List the files\nin the repo", "thinking Use ls.",
                                                    "assistant Listing them.", "tool_call [bash] ls -a",
                                                    "tool_result [bash] README.md"}));
  ASSERT_EQ(d->usage.size(), 1u);
  // The row has an entry id, so its key is id and time; all cache writes are five-minute ones.
  EXPECT_EQ(d->usage[0], (UsageRow{.dedup_key = "pi:f7bf6b94:1778390166347", .ts = 1778390166347,
                                   .model = "claude-sonnet-4-5", .effort = "high", .input = 1234, .output = 56,
                                   .cache_write_5m = 22, .cache_read = 789}));
}

// Two real sessions in the earlier format: no "version", no entry ids, and
// a branched session whose messages predate its header.
TEST_F(PiTest, RealSessionsOfTheEarlierFormat) {
  const fs::path fixtures = testing::agent_fixtures("pi") / "agent";
  // Without the fixtures the test fails rather than passing on empty input.
  ASSERT_TRUE(fs::is_directory(fixtures / "sessions")) << "no fixtures at " << fixtures;
  env_.set("PI_CODING_AGENT_DIR", fixtures.string());
  struct Expected {
    std::string id, first_prompt, model;
    std::int64_t user_msgs, assistant_msgs;
    std::size_t rows;
    std::array<std::int64_t, 4> tokens;  // input, output, cache read, cache write
    std::size_t compactions;
  };
  const std::vector<Expected> expected = {
      {"d703a1a9-1b7b-4fb1-b512-c9738b1fe617", "/mode", "claude-sonnet-4-5", 88, 244, 439,
       {1049, 83156, 43229469, 4296232}, 0},
      {"ffae836b-9420-4060-ac13-7745215f90ff", "alright, read @packages/coding-agent/src/main.ts", "claude-opus-4-5",
       55, 253, 471, {3689, 187895, 54693675, 1685320}, 2},
  };
  const Pi pi = Pi::pi();
  std::vector<FileRef> files = pi.discover();
  // Discovery order is not relied on; sorting by path lines files up with the expected list.
  std::sort(files.begin(), files.end(), [](const FileRef& a, const FileRef& b) { return a.path < b.path; });
  ASSERT_EQ(files.size(), expected.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Expected& e = expected[i];
    auto d = pi.parse(files[i], 0, {});
    ASSERT_TRUE(d) << files[i].path << ": " << d.error().to_string();
    EXPECT_EQ(d->key, "pi:" + e.id);
    EXPECT_EQ(d->offset, files[i].size);
    EXPECT_EQ(d->project_path, "/Users/badlogic/workspaces/pi-mono");
    // These sessions name no parent session, so they are not forks.
    EXPECT_EQ(d->source, std::nullopt) << "branched, not forked";
    EXPECT_TRUE(d->first_prompt && d->first_prompt->starts_with(e.first_prompt)) << e.id;
    EXPECT_EQ(d->model, e.model);
    EXPECT_EQ(d->user_msgs, e.user_msgs);
    EXPECT_EQ(d->assistant_msgs, e.assistant_msgs);
    EXPECT_TRUE(d->created_at && d->updated_at && *d->created_at < *d->updated_at);
    ASSERT_EQ(d->usage.size(), e.rows);
    std::array<std::int64_t, 4> tokens{};
    std::set<std::string> keys;
    for (const UsageRow& u : d->usage) {
      tokens[0] += u.input;
      tokens[1] += u.output;
      tokens[2] += u.cache_read;
      // Cache writes are compared as the sum of both shares.
      tokens[3] += u.cache_write_5m + u.cache_write_1h;
      keys.insert(u.dedup_key);
      EXPECT_EQ(u.model, e.model);
    }
    EXPECT_EQ(tokens, e.tokens) << e.id;
    // Distinct keys show that no two rows share a line, with or without entry ids.
    EXPECT_EQ(keys.size(), e.rows) << "every row keyed by its own line";
    // Compactions are counted by their "compact" meta rows.
    EXPECT_EQ(std::count_if(d->messages.begin(), d->messages.end(),
                            [](const model::MsgRow& m) { return m.name == "compact"; }),
              static_cast<std::ptrdiff_t>(e.compactions));
  }
}

}  // namespace
}  // namespace lumivore_core::adapters::pi
