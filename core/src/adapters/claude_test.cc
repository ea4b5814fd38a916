/*
 * Exercises the adapter end to end against JSON Lines logs written into a temporary tree: each
 * test writes lines, runs discover or parse, then checks the FileDelta fields, the message rows
 * rendered by describe, the usage rows and, in several tests, the rows a TestIndex stores after
 * apply. Resumed parses pass the stored offset and the state decoded from the previous delta, the
 * pairing a later scan uses, so the tests pin down that partial reads, streamed responses and
 * pending tool calls come out as one full read would. The last tests run over fixture transcripts
 * instead of generated lines.
 */
#include "adapters/claude.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "adapters/line_reader.h"
#include "index/reader.h"
#include "testing/adapter_rows.h"

namespace lumivore_core::adapters::claude {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;
using model::MsgKind;
using testing::describe;
using testing::ms;
using testing::ts;
using testing::TestIndex;


// The small fixture tree: a home with ~/.claude and a separate
// configuration directory whose own path holds "memory" and "subagents".
class ClaudeTest : public ::testing::Test {
 protected:
  // Points the configuration directory at a path inside the temp dir and sets the home to
  // dir_/home, which RootsFollowTheConfigDirectory expects as the fallback once CLAUDE_CONFIG_DIR
  // is unset; QW_HOME and QW_DB are cleared so only the variables set here are present.
  void SetUp() override {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .unset("QW_HOME")
        .set("LUMIVORE_DB", (dir_ / "data" / "index.db").string())
        .unset("QW_DB")
        .set("CLAUDE_CONFIG_DIR", config_.string());
  }

  // Appends the lines and records a byte offset per line in offsets_, which the tests compare with
  // message offsets and usage keys; the vector keeps growing across every write of a test, so an
  // index such as offsets_[17] names a main_log line only because main_log is the first thing
  // written in those tests.
  void write(const fs::path& p, const std::vector<std::string>& lines) { testing::append_lines(p, lines, offsets_); }

  // Runs the three-argument parse from start with the given state and fails the test on an error;
  // the FileRef carries the file's size at the moment of the call.
  FileDelta parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    const FileRef file{p, fs::file_size(p), 0, model::Agent::Claude};
    auto delta = Claude().parse(file, start, std::move(state));
    EXPECT_TRUE(delta) << delta.error().to_string();
    return std::move(delta).value();
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path config_ = dir_ / "memory" / "subagents" / "cfg";
  // Discovery and key tests build their relative paths below this folder, the single root reported
  // while CLAUDE_CONFIG_DIR is set.
  fs::path projects_ = config_ / "projects";
  std::vector<std::uint64_t> offsets_;
};

// Every record type and rule of a main log, in one file.
std::vector<std::string> main_log() {
  // Entry indexes matter: offsets_[1] is the first prompt, offsets_[8] the compact_boundary record
  // and offsets_[17] the assistant record with neither message id nor request id; entries 5 and 6
  // are sidechain records, and the broken, mystery and whitespace-only entries exercise the lines
  // that are passed over.
  return {
      R"({"type":"summary","summary":"Old summary"})",
      R"({"type":"user",)" + ts(1) +
          R"(,"cwd":"/work/proj","gitBranch":"main","entrypoint":"cli","message":{"role":"user","content":"Fix the bug\nplease"}})",
      R"({"type":"assistant",)" + ts(2) +
          R"(,"requestId":"req1","cwd":"/other","gitBranch":"HEAD","message":{"id":"msg1","model":"claude-opus-4","content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"Looking"},{"type":"text","text":"  "}],"usage":{"input_tokens":10,"output_tokens":5,"cache_read_input_tokens":100,"cache_creation_input_tokens":30,"cache_creation":{"ephemeral_5m_input_tokens":10,"ephemeral_1h_input_tokens":20}}}})",
      R"({"type":"assistant",)" + ts(3) +
          R"(,"requestId":"req1","effort":"high","message":{"id":"msg1","model":"claude-opus-4","content":[{"type":"tool_use","id":"tu1","name":"Bash","input":{"command":"ls -la","description":"list"}},{"type":"tool_use","id":"tu2"}],"usage":{"input_tokens":10,"output_tokens":1502,"cache_creation_input_tokens":30}}})",
      R"({"type":"user",)" + ts(4) +
          R"(,"message":{"content":[{"type":"tool_result","tool_use_id":"tu1","content":[{"type":"text","text":"file1"}],"is_error":true},{"type":"tool_result","tool_use_id":"nope","content":"x"},{"type":"text","text":"and"}]}})",
      R"({"type":"user","isSidechain":true,"timestamp":"2030-01-01T00:00:00Z","message":{"content":"side"}})",
      R"({"type":"assistant","isSidechain":true,"timestamp":"2030-01-01T00:00:00Z","requestId":"r9","message":{"id":"m9","model":"side-model","content":[{"type":"text","text":"side"}],"usage":{"input_tokens":1}}})",
      R"({"type":"assistant",)" + ts(5) +
          R"(,"message":{"model":"<synthetic>","content":[{"type":"text","text":"API Error"}],"usage":{"input_tokens":1}}})",
      R"({"type":"system","subtype":"compact_boundary",)" + ts(6) + "}",
      R"({"type":"user","isCompactSummary":true,)" + ts(7) + R"(,"message":{"content":"This session is being continued"}})",
      R"({"type":"user",)" + ts(8) +
          R"(,"message":{"content":"  <command-name>/model</command-name>\n<command-args>opus</command-args>"}})",
      R"({"type":"ai-title","aiTitle":"AI title"})",
      R"({"type":"summary","summary":"Later summary"})",
      R"({"type":"custom-title","customTitle":"Mine"})",
      R"({"type":"custom-title","customTitle":""})",
      R"({"type":"system","subtype":"turn_duration","timestamp":"2031-01-01T00:00:00Z"})",
      R"({"type":"user", broken)",
      R"({"type":"assistant",)" + ts(9) +
          R"(,"message":{"model":"claude-sonnet-4","content":"plain","usage":{"input_tokens":7,"output_tokens":1.5}}})",
      R"({"type":"assistant","message":{"id":"m3","model":"claude-sonnet-4","content":[{"type":"text","text":"no time"}],"usage":{"input_tokens":1}}})",
      R"({"type":"mystery",)" + ts(59) + "}",
      R"({"type":"user",)" + ts(10) + R"(,"gitBranch":"feature","message":{"content":[{"type":"image","source":{}}]}})",
      R"({"type":"user",)" + ts(11) + R"(,"message":{"content":" \n\t"}})",
      R"({"type":"relocated","relocatedCwd":"/moved"})",
  };
}

// With CLAUDE_CONFIG_DIR set, the root is its projects folder; once unset, the root is
// .claude/projects below the home given by LUMIVORE_HOME.
TEST_F(ClaudeTest, RootsFollowTheConfigDirectory) {
  EXPECT_EQ(Claude().roots(), std::vector<fs::path>{projects_});
  env_.unset("CLAUDE_CONFIG_DIR");
  EXPECT_EQ(Claude().roots(), std::vector<fs::path>{dir_ / "home" / ".claude" / "projects"});
}

// Four candidates are written: a session log, a sub-agent log, a log inside a memory folder and a
// file ending in .json; only the first two come back, and the log under the home's .claude is not
// found because the configuration directory is set.
TEST_F(ClaudeTest, DiscoveryLeavesOutMemoryFoldersBelowTheProjects) {
  for (const char* name : {"p/s1.jsonl", "p/s1/subagents/agent-a1.jsonl", "p/memory/notes.jsonl", "p/s1.json"})
    testing::write_file(projects_ / name, "{}\n");
  testing::write_file(dir_ / "home" / ".claude" / "projects" / "p" / "home.jsonl", "{}\n");
  std::vector<std::string> found;
  for (const FileRef& f : Claude().discover()) found.push_back(f.path.lexically_relative(projects_).string());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"p/s1.jsonl", "p/s1/subagents/agent-a1.jsonl"}));
}

TEST_F(ClaudeTest, MainLogReadsEveryRecordType) {
  const fs::path log = projects_ / "p" / "s1.jsonl";
  write(log, main_log());
  testing::append_file(log, R"({"type":"user",)");  // still being written
  const FileDelta d = parse(log);

  EXPECT_EQ(d.key, "claude:s1");
  EXPECT_EQ(d.native_id, "s1");
  EXPECT_EQ(d.kind, model::SessionKind::Main);
  EXPECT_EQ(d.parent_key, std::nullopt);
  EXPECT_TRUE(d.full_replace);
  // The fragment appended last has no newline, so its 15 bytes are left unread and the offset
  // stops at the start of that line, file_size minus 15.
  EXPECT_EQ(d.offset, fs::file_size(log) - 15);
  EXPECT_EQ(d.ai_title, "AI title");
  EXPECT_EQ(d.custom_title, "Mine");
  // first_prompt keeps only the first line of the prompt, while the message row keeps the whole
  // text.
  EXPECT_EQ(d.first_prompt, "Fix the bug");
  // The relocated record comes last and its relocatedCwd replaces the cwd taken from earlier
  // records, also setting relocated.
  EXPECT_EQ(d.project_path, "/moved");
  EXPECT_TRUE(d.relocated);
  // The branch is the one on the latest record carrying gitBranch, the image prompt's "feature".
  EXPECT_EQ(d.git_branch, "feature");
  EXPECT_EQ(d.model, "claude-sonnet-4");
  EXPECT_EQ(d.source, "cli");
  EXPECT_EQ(d.created_at, ms(1));
  // updated_at stays at ms(11) even though the sidechain, turn_duration and unknown records carry
  // timestamps of their own.
  EXPECT_EQ(d.updated_at, ms(11));
  // Three prompts count: the first prompt, the "and" text beside the tool results and the
  // image-only message; meta lines, sidechain text and the whitespace-only content do not.
  EXPECT_EQ(d.user_msgs, 3);
  EXPECT_EQ(d.assistant_msgs, 2);
  // The "  " text block and the whitespace-only prompt leave no row, the sidechain records leave
  // none in a main log, a tool call with neither name nor input shows as tool with text null, and
  // a result whose tool_use_id matches no call gets no name.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "user Fix the bug\nplease",
                             "thinking hmm",
                             "assistant Looking",
                             "tool_call [Bash] ls -la",
                             "tool_call [tool] null",
                             "tool_result [Bash] file1 !",
                             "tool_result x",
                             "user and",
                             "meta [compact] Conversation compacted",
                             "meta This session is being continued",
                             "meta /model opus",
                             "assistant no time @-",
                             "user \n[image]",
                         }));
  // detail holds the tool input pretty-printed with two-space indentation, while the call's text
  // shows only the command.
  EXPECT_EQ(d.messages[3].detail, "{\n  \"command\": \"ls -la\",\n  \"description\": \"list\"\n}");
  EXPECT_EQ(d.messages[4].detail, "null");
  // A message row's offset is the offset recorded for its source line, so the compact row,
  // messages[8], points at the compact_boundary record.
  EXPECT_EQ(d.messages[0].offset, static_cast<std::int64_t>(offsets_[1]));
  EXPECT_EQ(d.messages[8].offset, static_cast<std::int64_t>(offsets_[8]));

  // The response streamed as two records is one call with the final output.
  ASSERT_EQ(d.usage.size(), 2u);
  // Worked through: the two msg1/req1 records give input 10, cache writes 10 and 20 and cache_read
  // 100 from the first record, which alone has them, and output 1502 from the second. The sonnet
  // reply without ids is keyed by the session key and its line offset, and its output_tokens of
  // 1.5 leaves output at zero; the id-only "no time" record and the <synthetic> reply leave no
  // usage row.
  EXPECT_EQ(d.usage[0], (model::UsageRow{.dedup_key = "c:msg1:req1", .ts = ms(2), .model = "claude-opus-4",
                                         .effort = "", .input = 10, .output = 1502, .cache_write_5m = 10,
                                         .cache_write_1h = 20, .cache_read = 100}));
  // Neither id nor request id: a key of its own, from the line.
  EXPECT_EQ(d.usage[1], (model::UsageRow{.dedup_key = "c:claude:s1@" + std::to_string(offsets_[17]),
                                         .ts = ms(9), .model = "claude-sonnet-4", .effort = "", .input = 7}));

  // The state decodes back to the session key and notes that a first prompt was seen, which a
  // resumed parse uses to leave first_prompt empty.
  const ParseState state = ParseState::from_json(d.state).value();
  EXPECT_EQ(state.key, "claude:s1");
  EXPECT_TRUE(state.has_prompt);
}

TEST_F(ClaudeTest, SubAgentLogIsKeyedUnderItsParentAndReadsSidechains) {
  const fs::path log = projects_ / "p" / "s1" / "subagents" / "agent-a1.jsonl";
  write(log, {
                 R"({"type":"user","isSidechain":true,)" + ts(1) + R"(,"message":{"content":"Explore the code"}})",
                 R"({"type":"assistant","isSidechain":true,)" + ts(2) +
                     R"(,"requestId":"r","message":{"id":"m","model":"claude-haiku","content":[{"type":"text","text":"Done"}],"usage":{"output_tokens":3}}})",
             });
  const FileDelta d = parse(log);
  // The key joins the session folder's name and the agent's stem with a slash, and the parent key
  // is the session key alone.
  EXPECT_EQ(d.key, "claude:s1/agent-a1");
  EXPECT_EQ(d.native_id, "s1/agent-a1");
  EXPECT_EQ(d.parent_key, "claude:s1");
  EXPECT_EQ(d.kind, model::SessionKind::Subagent);
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user Explore the code", "assistant Done"}));
  ASSERT_EQ(d.usage.size(), 1u);
  // The dedup key is "c:" followed by the message id and the request id, joined by a colon.
  EXPECT_EQ(d.usage[0].dedup_key, "c:m:r");
  EXPECT_EQ(d.first_prompt, "Explore the code");
}

TEST_F(ClaudeTest, KeysComeFromThePathBelowTheProjects) {
  struct Case {
    std::string rel;
    std::string key;
    std::optional<std::string> parent;
  };
  // A subagents folder marks a sub-agent log only inside a session folder: directly below the
  // projects it gives a main key, and when nested twice the folder just above the final subagents
  // folder names the parent.
  const std::vector<Case> cases = {
      {"p/abc.jsonl", "claude:abc", std::nullopt},
      {"p/abc/subagents/agent-7.jsonl", "claude:abc/agent-7", "claude:abc"},
      {"subagents/x.jsonl", "claude:x", std::nullopt},
      {"p/subagents/a/subagents/b.jsonl", "claude:a/b", "claude:a"},
      {"p/claude:claude:z.jsonl", "claude:claude:claude:z", std::nullopt},
  };
  for (const Case& c : cases) {
    const fs::path log = projects_ / c.rel;
    testing::write_file(log, "");
    const FileDelta d = parse(log);
    EXPECT_EQ(d.key, c.key) << c.rel;
    EXPECT_EQ(d.parent_key, c.parent) << c.rel;
    EXPECT_EQ(d.kind, c.parent ? model::SessionKind::Subagent : model::SessionKind::Main) << c.rel;
  }
  // The key keeps the stem's own claude: prefixes, yet native_id comes out as z.
  EXPECT_EQ(parse(projects_ / "p/claude:claude:z.jsonl").native_id, "z");
}

TEST_F(ClaudeTest, UserTextClassification) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {R"(  <command-name>/model</command-name>\n<command-args>opus</command-args>)", "meta /model opus", false},
      {R"(<command-name>/model</command-name><command-args>  </command-args>)", "meta /model", false},
      {R"(<command-name> /clear)", "meta /clear", false},
      {R"(<local-command-stdout>ok</local-command-stdout>)", "meta <local-command-stdout>ok</local-command-stdout>", false},
      {R"(<system-reminder>x)", "meta <system-reminder>x", false},
      {R"(<command-message>x)", "meta <command-message>x", false},
      {R"(Caveat: The messages below were generated)", "meta Caveat: The messages below were generated", false},
      {R"([Request interrupted by user])", "meta [Request interrupted by user]", false},
      {R"(<task-notification>x)", "meta <task-notification>x", false},
      {R"(<bash-stdout>x)", "meta <bash-stdout>x", false},
      {R"(  two spaces kept)", "user   two spaces kept", true},
      {R"(<other>tag)", "user <other>tag", true},
  };
  // Each case is written as a one-record log; the bool tells whether the text counts as a user
  // message and sets first_prompt. Leading spaces are trimmed before a command line is rendered
  // and blank command-args are dropped, yet a plain prompt keeps its spaces.
  for (const auto& [content, want, prompt] : cases) {
    const fs::path log = dir_ / "one" / "x.jsonl";
    testing::write_file(log, R"({"type":"user",)" + ts(1) + R"(,"message":{"content":")" + content + "\"}}\n");
    const FileDelta d = parse(log);
    EXPECT_EQ(describe(d), std::vector<std::string>{want}) << content;
    EXPECT_EQ(d.user_msgs, prompt ? 1 : 0) << content;
    EXPECT_EQ(d.first_prompt.has_value(), prompt) << content;
  }
  // A meta flag turns a prompt into a meta line.
  const fs::path log = dir_ / "meta.jsonl";
  for (const char* flag : {"isMeta", "isVisibleInTranscriptOnly"}) {
    testing::write_file(log, R"({"type":"user",")" + std::string(flag) + R"(":true,"message":{"content":"hi"}})" "\n");
    EXPECT_EQ(describe(parse(log)), std::vector<std::string>{"meta hi @-"}) << flag;
  }
  // A string "true" is not taken as the flag, so the record stays a prompt.
  testing::write_file(log, R"({"type":"user","isMeta":"true","message":{"content":"hi"}})" "\n");
  EXPECT_EQ(describe(parse(log)), std::vector<std::string>{"user hi @-"});
}

TEST_F(ClaudeTest, ImageOnlyPromptAndFirstPromptOncePerSession) {
  const fs::path log = projects_ / "p" / "img.jsonl";
  write(log, {R"({"type":"user","message":{"content":[{"type":"image"}]}})"});
  FileDelta d = parse(log);
  EXPECT_EQ(d.first_prompt, "[image]");
  EXPECT_EQ(d.user_msgs, 1);

  write(log, {R"({"type":"user","message":{"content":"second"}})"});
  // Resuming at the stored offset with the stored state appends instead of replacing; because the
  // state says a prompt was seen, no first prompt is set, and user_msgs counts only this delta's
  // one prompt.
  d = parse(log, d.offset, ParseState::from_json(d.state).value());
  EXPECT_FALSE(d.full_replace);
  EXPECT_EQ(d.first_prompt, std::nullopt);
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(describe(d), std::vector<std::string>{"user second @-"});
}

// A result read by a later parse than its call is named all the same; once
// read, the call's name is no longer carried.
TEST_F(ClaudeTest, ToolNamesOfPendingCallsTravelInTheState) {
  // Two calls are written without results, so both ids stay in the state's tool_names after this
  // parse.
  const fs::path log = projects_ / "p" / "tools.jsonl";
  write(log, {R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Read","input":"a"},)"
              R"({"type":"tool_use","id":"t2","name":"Bash","input":"b"}]}})"});
  FileDelta d = parse(log);
  EXPECT_EQ(ParseState::from_json(d.state)->tool_names,
            (std::map<std::string, std::string, std::less<>>{{"t1", "Read"}, {"t2", "Bash"}}));
  write(log, {R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"body"}]}})"});
  d = parse(log, d.offset, ParseState::from_json(d.state).value());
  EXPECT_EQ(describe(d), std::vector<std::string>{"tool_result [Read] body @-"});
  EXPECT_EQ(ParseState::from_json(d.state)->tool_names, (std::map<std::string, std::string, std::less<>>{{"t2", "Bash"}}));
  // Parsing the whole log from scratch gives the same rows, with the result named Read as in the
  // split parse.
  EXPECT_EQ(describe(parse(log)),
            (std::vector<std::string>{"tool_call [Read] a @-", "tool_call [Bash] b @-", "tool_result [Read] body @-"}));
}

// The delta of every discovered file goes into one batch and one apply, then the sessions, usage,
// messages and files tables are read back as pipe-separated rows.
TEST_F(ClaudeTest, FixtureTreeFillsTheIndex) {
  write(projects_ / "p" / "s1.jsonl", main_log());
  write(projects_ / "p" / "s1" / "subagents" / "agent-a1.jsonl",
        {
            R"({"type":"user","isSidechain":true,)" + ts(20) + R"(,"cwd":"/work/proj","message":{"content":"Explore"}})",
            R"({"type":"assistant","isSidechain":true,)" + ts(21) +
                R"(,"requestId":"r","message":{"id":"m","model":"claude-haiku","content":[{"type":"text","text":"Done"}],"usage":{"output_tokens":3}}})",
        });
  // Written under a memory folder, so discovery skips it and no session row appears for it.
  write(projects_ / "p" / "memory" / "notes.jsonl", {R"({"type":"user","message":{"content":"not a session"}})"});
  const Claude claude;
  std::vector<FileDelta> batch;
  for (const FileRef& f : claude.discover()) batch.push_back(claude.parse(f, 0, {}).value());
  TestIndex index(dir_ / "data" / "index.db");
  index.apply(batch);

  // The sub-agent row has no titles, branch or source and takes project_path /work/proj from its
  // own cwd.
  EXPECT_EQ(index.rows("SELECT key, kind, parent_key, native_id, custom_title, ai_title, first_prompt, project_path, "
                       "git_branch, model, source, created_at, updated_at, user_msgs, assistant_msgs "
                       "FROM sessions ORDER BY key"),
            "claude:s1|main|NULL|s1|Mine|AI title|Fix the bug|/moved|feature|claude-sonnet-4|cli|" +
                std::to_string(ms(1)) + "|" + std::to_string(ms(11)) + "|3|2\n" +
                "claude:s1/agent-a1|subagent|claude:s1|s1/agent-a1|||Explore|/work/proj|NULL|claude-haiku|NULL|" +
                std::to_string(ms(20)) + "|" + std::to_string(ms(21)) + "|1|1\n");
  // The response logged twice is stored once, with the first record's counts
  // and the final output.
  EXPECT_EQ(index.rows("SELECT dedup_key, session_key, model, effort, input, output, cache_write_5m, cache_write_1h, "
                       "cache_read FROM usage ORDER BY dedup_key"),
            "c:claude:s1@" + std::to_string(offsets_[17]) + "|claude:s1|claude-sonnet-4||7|0|0|0|0\n" +
                "c:m:r|claude:s1/agent-a1|claude-haiku||0|3|0|0|0\n"
                "c:msg1:req1|claude:s1|claude-opus-4||10|1502|10|20|100\n");
  // Messages are numbered per session from zero: the main session's 13 rows run seq 0 to 12, two
  // of them tool calls.
  EXPECT_EQ(index.rows("SELECT session_key, count(*), min(seq), max(seq), sum(kind = 'tool_call') FROM messages "
                       "GROUP BY session_key ORDER BY session_key"),
            "claude:s1|13|0|12|2\nclaude:s1/agent-a1|2|0|1|0\n");
  // Each file's stored offset equals its size, since every log here ends with a complete line.
  EXPECT_EQ(index.rows("SELECT session_key, offset = size FROM files ORDER BY session_key"),
            "claude:s1|1\nclaude:s1/agent-a1|1\n");
}

// The log written in several growths, each parse resuming from the stored
// offset with the stored state, some growths ending inside a line. A tool
// call and its result fall into one growth (tool names live for one call),
// and so do the AI title and the summary after it (a summary counts only
// while the call has no title).
TEST_F(ClaudeTest, StepwiseParsesGiveTheSameIndexRows) {
  testing::expect_growths_match_once(Claude(), projects_ / "p" / "s1.jsonl", main_log(), {1, 5, 13}, {3, 10, 20},
                                     dir_.path());
}

// Claude Code appends a streamed response's records as it streams: the first
// (output 1) may be indexed by one scan and the final one (output 1502) by
// the next. The call is counted once, with the final output, and reading the
// whole log again changes nothing.
TEST_F(ClaudeTest, StreamedResponseSplitOverTwoScansKeepsItsFinalUsage) {
  // Every record shares msg_1 and req_1 and the same input and cache_read counts, varying only its
  // timestamp, output and content block.
  const auto record = [](int t, int output, std::string_view block) {
    return R"({"type":"assistant",)" + ts(t) +
           R"(,"requestId":"req_1","message":{"id":"msg_1","model":"claude-opus-4","content":[)" + std::string(block) +
           R"(],"usage":{"input_tokens":3,"cache_read_input_tokens":900,"output_tokens":)" + std::to_string(output) +
           "}}}";
  };
  const fs::path log = projects_ / "p" / "s.jsonl";
  TestIndex index(dir_ / "data" / "index.db");
  const std::string usage = "SELECT dedup_key, ts, input, output, cache_read FROM usage";
  const std::string expected = "c:msg_1:req_1|" + std::to_string(ms(1)) + "|3|1502|900\n";

  write(log, {record(1, 1, R"({"type":"thinking","thinking":"plan"})")});
  index.apply({parse(log)});
  // After the first scan the row holds the interim output 1.
  ASSERT_EQ(index.rows(usage), "c:msg_1:req_1|" + std::to_string(ms(1)) + "|3|1|900\n");

  // This growth carries the final output 1502 and then a later record with output 1; the stored
  // row ends with 1502 and keeps ts ms(1), so the smaller later output does not replace the larger
  // one and the timestamp stays the first record's.
  write(log, {record(2, 1502, R"({"type":"text","text":"done"})"), record(3, 1, R"({"type":"text","text":"late"})")});
  const index::FileRow stored = index.file_row(log).value();
  index.apply({parse(log, stored.offset, ParseState::from_json(stored.state).value())});
  EXPECT_EQ(index.rows(usage), expected);

  // A fresh full parse also merges the three records into one row, and applying it leaves the
  // stored row as it was.
  FileDelta again = parse(log);
  ASSERT_EQ(again.usage.size(), 1u);
  EXPECT_EQ(again.usage[0].output, 1502);
  index.apply({std::move(again)});
  EXPECT_EQ(index.rows(usage), expected);
}

// The real session streams most responses as several records per call; the
// expected totals are a per-call tally of the raw lines (the largest output
// of each message id and request id).
TEST_F(ClaudeTest, RealSessionCountsEveryStreamedResponseWithItsFinalOutput) {
  // Points the configuration at the session stored under testdata, which discover finds as three
  // logs.
  env_.set("CLAUDE_CONFIG_DIR", (testing::source_dir() / "core/src/adapters/testdata/shared/claude").string());
  const Claude claude;
  std::vector<FileDelta> batch;
  for (const FileRef& f : claude.discover()) batch.push_back(parse(f.path));
  ASSERT_EQ(batch.size(), 3u);
  TestIndex index(dir_ / "data" / "index.db");
  index.apply(batch);
  const std::string parent = "claude:4d5611e5-241a-462a-8d15-5122611a9569";
  EXPECT_EQ(index.rows("SELECT session_key, count(*), sum(output) FROM usage GROUP BY session_key ORDER BY 1"),
            parent + "|139|28755\n" + parent + "/agent-a2898e3|12|136\n" + parent + "/agent-acompact-e1f845|1|8\n");
  EXPECT_EQ(index.rows("SELECT sum(output) FROM usage WHERE model = 'claude-opus-4-6'"), "28763\n");
}

// A prompt whose bytes are not all valid UTF-8 (a paste cut inside a
// character) keeps its message, with U+FFFD in place of the bad bytes.
TEST_F(ClaudeTest, RecordWithInvalidUtf8KeepsItsMessage) {
  // "\xC3" starts a two-byte sequence but is followed by a space, and "\xFF" is never valid UTF-8;
  // each is replaced by the three bytes EF BF BD.
  const fs::path log = projects_ / "p" / "s.jsonl";
  write(log, {R"({"type":"user",)" + ts(1) + R"(,"message":{"content":")" + "caf\xC3 ok" + R"("}})",
              R"({"type":"assistant",)" + ts(2) +
                  R"(,"requestId":"r","message":{"id":"m","model":"claude-opus-4","content":[{"type":"text","text":")" +
                  "\xFF" + R"("}],"usage":{"output_tokens":4}}})"});
  const FileDelta d = parse(log);
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user caf\xEF\xBF\xBD ok", "assistant \xEF\xBF\xBD"}));
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(d.first_prompt, "caf\xEF\xBF\xBD ok");
  ASSERT_EQ(d.usage.size(), 1u);
  EXPECT_EQ(d.usage[0].output, 4);
}

TEST_F(ClaudeTest, MissingLogIsAnError) {
  const FileRef file{projects_ / "p" / "gone.jsonl", 10, 0, model::Agent::Claude};
  auto d = Claude().parse(file, 0, {});
  ASSERT_FALSE(d);
  // The error text is the system's message for a missing file, and no delta is returned.
  EXPECT_EQ(d.error().to_string(), "No such file or directory");
}

TEST_F(ClaudeTest, RealTranscriptsParseWithSubAgentsUnderTheirParent) {
  const fs::path fixtures = testing::agent_fixtures("claude");
  // The test asserts the fixture folder exists, so missing fixtures fail instead of passing with
  // nothing parsed.
  ASSERT_TRUE(fs::is_directory(fixtures / "projects")) << "no fixtures at " << fixtures;
  env_.set("CLAUDE_CONFIG_DIR", fixtures.string());
  const Claude claude;
  const std::vector<FileRef> files = claude.discover();
  ASSERT_EQ(files.size(), 3u);
  const std::string parent = "claude:4d5611e5-241a-462a-8d15-5122611a9569";
  int subagents = 0;
  for (const FileRef& f : files) {
    auto d = claude.parse(f, 0, {});
    ASSERT_TRUE(d) << f.path << ": " << d.error().to_string();
    // Every fixture log ends with a complete line, so each parse reads up to the file's size.
    EXPECT_EQ(d->offset, f.size) << f.path;
    EXPECT_FALSE(d->messages.empty()) << f.path;
    EXPECT_FALSE(d->usage.empty()) << f.path;
    EXPECT_TRUE(d->created_at && d->updated_at && *d->created_at <= *d->updated_at);
    if (d->kind == model::SessionKind::Subagent) {
      ++subagents;
      EXPECT_EQ(d->parent_key, parent);
      EXPECT_TRUE(d->key.starts_with(parent + "/agent-")) << d->key;
      EXPECT_GT(d->user_msgs, 0) << d->key;
    } else {
      EXPECT_EQ(d->key, parent);
      EXPECT_EQ(d->project_path, "/home/USER/projects/spotter-worktrees/spotter-dov");
      EXPECT_EQ(d->git_branch, "spotter-dov");
      // A compacted session shows up as a message row named compact.
      const bool compacted = std::any_of(d->messages.begin(), d->messages.end(),
                                         [](const model::MsgRow& m) { return m.name == "compact"; });
      EXPECT_TRUE(compacted);
    }
  }
  EXPECT_EQ(subagents, 2);
}

}  // namespace
}  // namespace lumivore_core::adapters::claude
