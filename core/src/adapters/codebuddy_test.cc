/*
 * Tests the CodeBuddy and WorkBuddy adapter against logs written into a temporary home. The
 * fixture points the environment at that home and records the offset of each written line. It
 * parses through the three-argument parse overload and fails the test on an error result. main_log
 * holds one record of each kind the reader handles plus lines it must skip; the full read, the
 * WorkBuddy comparison and the growth check all reuse it. Table tests cover root selection,
 * discovery and keys, usage clamping and user query tags.
 */
#include "adapters/codebuddy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "testing/adapter_rows.h"

namespace lumivore_core::adapters::codebuddy {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;
using model::UsageRow;
using testing::describe;
using testing::ms;
using testing::ts;


class CodeBuddyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing CODEBUDDY_CONFIG_DIR lets the default root under the temporary home apply, which
    // root_ mirrors.
    env_.set("LUMIVORE_HOME", home_.string()).unset("QW_HOME").unset("CODEBUDDY_CONFIG_DIR");
  }

  // The recorded offsets let the main-log test check which line a message row points back at.
  void write(const fs::path& p, const std::vector<std::string>& lines) { testing::append_lines(p, lines, offsets_); }

  FileDelta parse(const CodeBuddy& a, const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    auto delta = a.parse(FileRef{p, fs::file_size(p), 0, a.agent()}, start, std::move(state));
    EXPECT_TRUE(delta) << delta.error().to_string();
    return std::move(delta).value();
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path home_ = dir_ / "home";
  fs::path root_ = home_ / ".codebuddy" / "projects";
  std::vector<std::uint64_t> offsets_;
};

TEST_F(CodeBuddyTest, Roots) {
  // An unset or empty CODEBUDDY_CONFIG_DIR gives the default root; a set one gets "projects"
  // appended.
  const std::vector<std::pair<std::optional<std::string>, fs::path>> cases = {
      {std::nullopt, root_},
      {"", root_},
      {(dir_ / "cfg").string(), dir_ / "cfg" / "projects"},
  };
  for (const auto& [value, root] : cases) {
    testing::ScopedEnv env;
    if (value) env.set("CODEBUDDY_CONFIG_DIR", *value);
    EXPECT_EQ(CodeBuddy::codebuddy().roots(), std::vector<fs::path>{root}) << value.value_or("unset");
  }
  // WorkBuddy's root stays under home even while CODEBUDDY_CONFIG_DIR is set.
  env_.set("CODEBUDDY_CONFIG_DIR", (dir_ / "cfg").string());
  EXPECT_EQ(CodeBuddy::workbuddy().roots(), std::vector<fs::path>{home_ / ".workbuddy" / "projects"});
  EXPECT_EQ(CodeBuddy::codebuddy().agent(), model::Agent::CodeBuddy);
  EXPECT_EQ(CodeBuddy::workbuddy().agent(), model::Agent::WorkBuddy);
}

TEST_F(CodeBuddyTest, DiscoveryAndKeys) {
  struct Case {
    std::string file;  // below the root
    bool found;
    std::string key, parent_key;
  };
  // The last "subagents" folder decides the parent: b2 nested below a1 gets a1, while a file
  // deeper below a subagents folder still takes s1 as parent and its own stem as name.
  const std::vector<Case> cases = {
      {"direct.jsonl", false, "codebuddy:direct", ""},
      {"p/s1.jsonl", true, "codebuddy:s1", ""},
      {"p/s1/subagents/a1.jsonl", true, "codebuddy:s1/a1", "codebuddy:s1"},
      {"p/s1/subagents/x/deep.jsonl", true, "codebuddy:s1/deep", "codebuddy:s1"},
      {"p/s1/subagents/a1/subagents/b2.jsonl", true, "codebuddy:a1/b2", "codebuddy:a1"},
  };
  for (const Case& c : cases) testing::write_file(root_ / c.file, "{}\n");
  std::vector<std::string> found;
  for (const FileRef& f : CodeBuddy::codebuddy().discover()) {
    EXPECT_EQ(f.agent, model::Agent::CodeBuddy);
    found.push_back(f.path.lexically_relative(root_).string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> want;
  for (const Case& c : cases) {
    // direct.jsonl is written but lies directly in the root, so discover must leave it out.
    if (c.found) want.push_back(c.file);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);

  for (const Case& c : cases) {
    // Every case is parsed, even the undiscovered one, because the key comes from the path alone.
    const FileDelta d = parse(CodeBuddy::codebuddy(), root_ / c.file);
    EXPECT_EQ(d.key, c.key) << c.file;
    EXPECT_EQ(d.native_id, fs::path(c.file).stem().string()) << c.file;
    // The saved state carries the same key that a resumed read would start from.
    EXPECT_EQ(ParseState::from_json(d.state).value().key, c.key) << c.file;
    EXPECT_EQ(d.kind, c.parent_key.empty() ? model::SessionKind::Main : model::SessionKind::Subagent) << c.file;
    EXPECT_EQ(d.parent_key, c.parent_key.empty() ? std::nullopt : std::optional(c.parent_key)) << c.file;
    EXPECT_EQ(d.source, c.parent_key.empty() ? std::nullopt : std::optional<std::string>("subagent")) << c.file;
  }

  // A path whose first component is "subagents" is a main session.
  struct Cwd {
    // Restores the working directory on scope exit, so the relative path below affects no other
    // test.
    fs::path old = fs::current_path();
    ~Cwd() { fs::current_path(old); }
  } cwd;
  fs::current_path(dir_.path());
  testing::write_file(dir_ / "subagents" / "x.jsonl", "{}\n");
  // A relative path whose first component is "subagents" has no session folder before it and so is
  // read as a main session.
  const FileDelta d = parse(CodeBuddy::codebuddy(), "subagents/x.jsonl");
  EXPECT_EQ(d.key, "codebuddy:x");
  EXPECT_EQ(d.kind, model::SessionKind::Main);
}

// Builds a providerData member, leading comma included, for splicing into a record.
std::string provider(const std::string& members) { return R"(,"providerData":{)" + members + "}"; }

// Every record type of a main log.
std::vector<std::string> main_log() {
  // The summary's cwd must be ignored. The first user message mixes tagged context, typed lines,
  // an image and a user_query. The first assistant carries usage that needs clamping, and the
  // function calls cover JSON text, non-JSON, object and missing arguments. The last lines are an
  // assistant without a time, a broken line and a skipped type.
  return {
      R"({"type":"summary","cwd":"/ignored",)" + ts(50) + "}",
      R"({"type":"session-meta",)" + ts(51) + "}",
      R"({"type":"ai-title","cwd":"/work/proj","aiTitle":"  Fix things  ",)" + ts(52) + "}",
      R"({"type":"message","role":"user",)" + ts(1) + R"(,"cwd":"/later","content":[)"
          R"({"type":"input_text","text":"  <system>ctx</system>"},{"type":"input_text","text":"Fix the bug\nnow"},)"
          R"({"type":"input_image"},{"type":"input_text","text":"<user_query>  and this </user_query> tail"}]})",
      R"({"type":"message","role":"assistant",)" + ts(2) +
          R"(,"content":[{"type":"output_text","text":"On it"},{"type":"output_text","text":" "},{"text":"Second"}])" +
          provider(R"("model":"glm-5","messageId":"m1","usage":{"inputTokens":100,"outputTokens":20,"inputTokensDetails":[{"cached_tokens":30},{"cached_tokens":20}],"outputTokensDetails":[{"reasoning_tokens":4},{"reasoning_tokens":-9}]},"rawUsage":{"cache_creation_input_tokens":80,"prompt_cache_write_tokens":10})") +
          "}",
      R"({"type":"function_call","name":"Bash",)" + ts(3) + R"(,"arguments":"{\"command\":\"ls -la\"}"})",
      R"({"type":"function_call",)" + ts(3) + R"(,"arguments":"not json {"})",
      R"({"type":"function_call","name":"",)" + ts(3) + R"(,"arguments":{"path":"a.txt"}})",
      R"({"type":"function_call","name":"Read",)" + ts(3) + "}",
      R"({"type":"function_call_result","name":"Bash",)" + ts(4) + R"(,"output":{"text":"file1"},"status":"completed"})",
      R"({"type":"function_call_result",)" + ts(4) + R"(,"output":{"code":1},"status":"failed"})",
      R"({"type":"function_call_result",)" + ts(4) + R"(,"output":[{"type":"text","text":"listed"}]})",
      R"({"type":"reasoning",)" + ts(5) + R"(,"rawContent":"  ","content":[{"type":"text","text":"think"}]})",
      R"({"type":"reasoning",)" + ts(5) + R"(,"rawContent":"raw think"})",
      R"({"type":"message","role":"user",)" + ts(6) + R"(,"content":"compacted text")" +
          provider(R"("isCompactInternal":true,"compactType":"auto")") + "}",
      R"({"type":"message","role":"user",)" + ts(7) + R"(,"content":[{"type":"text","text":"remember this"}])" +
          provider(R"("isMeta":true)") + "}",
      R"({"type":"message","role":"user",)" + ts(8) +
          R"(,"content":[{"type":"text","text":"<automation_system_reminder>run</automation_system_reminder>"}]})",
      R"({"type":"message","role":"assistant","timestamp":1735787049000,"content":[])" +
          provider(R"("messageId":"m2","usage":{"inputTokens":5,"outputTokens":0},"error":{"message":"rate limited"})") +
          "}",
      R"({"type":"message","role":"user",)" + ts(10) + R"(,"content":[{"type":"text","text":"second prompt"}]})",
      R"({"type":"message","role":"assistant","content":[{"text":"no time"}])" +
          provider(R"("messageId":"m3","usage":{"inputTokens":5})") + "}",
      R"({"type":"message", broken)",
      R"({"type":"file-history-snapshot",)" + ts(59) + "}",
  };
}

TEST_F(CodeBuddyTest, MainLogReadsEveryRecordType) {
  const fs::path log = root_ / "p" / "s1.jsonl";
  write(log, main_log());
  // An unterminated 17-byte record at the end is not consumed, so the offset stops before it.
  testing::append_file(log, R"({"type":"message")");
  const FileDelta d = parse(CodeBuddy::codebuddy(), log);

  EXPECT_EQ(d.key, "codebuddy:s1");
  EXPECT_EQ(d.offset, fs::file_size(log) - 17);
  // The ai-title record's cwd wins because the summary before it is skipped and the first
  // non-empty cwd is kept.
  EXPECT_EQ(d.project_path, "/work/proj");
  EXPECT_EQ(d.ai_title, "Fix things");
  // Only the first line of the first prompt's words becomes first_prompt.
  EXPECT_EQ(d.first_prompt, "Fix the bug");
  EXPECT_EQ(d.model, "glm-5");
  EXPECT_EQ(d.source, "automation");
  // Later times of the ai-title and skipped records do not count, so the range runs from the first
  // user message to the second prompt.
  EXPECT_EQ(d.created_at, ms(1));
  EXPECT_EQ(d.updated_at, ms(10));
  // Flagged, context-only and automation user records do not count, leaving the two typed prompts.
  EXPECT_EQ(d.user_msgs, 2);
  EXPECT_EQ(d.assistant_msgs, 3);
  EXPECT_EQ(describe(d),
            (std::vector<std::string>{
                "meta [context]   <system>ctx</system>\n<user_query>  and this </user_query> tail",
                "user Fix the bug\nnow\n[image]\nand this",
                "assistant On it",
                "assistant Second",
                "tool_call [Bash] ls -la",
                "tool_call [tool] not json {",
                "tool_call [] a.txt",
                "tool_call [Read] null",
                "tool_result [Bash] file1",
                R"(tool_result {"code":1} !)",
                "tool_result listed",
                "thinking think",
                "thinking raw think",
                "meta [compact] Conversation compacted",
                "meta [context] remember this",
                "meta [context] <automation_system_reminder>run</automation_system_reminder>",
                "meta [error] rate limited !",
                "user second prompt",
                "assistant no time @-",
            }));
  // JSON-text arguments are parsed and pretty-printed as the detail; a non-JSON argument stays a
  // quoted JSON string.
  EXPECT_EQ(d.messages[4].detail, "{\n  \"command\": \"ls -la\"\n}");
  EXPECT_EQ(d.messages[5].detail, R"("not json {")");
  EXPECT_EQ(d.messages[7].detail, "null");
  EXPECT_EQ(d.messages[13].detail, "compacted text");
  // The first user row points back at the fourth written line, the first user message, which also
  // yields the context row before it.
  EXPECT_EQ(d.messages[1].offset, static_cast<std::int64_t>(offsets_[3]));

  ASSERT_EQ(d.usage.size(), 2u);
  // m1 has input 100 and cached 30+20=50; the write max(80,10)=80 is capped to 50, leaving input
  // 0, and reasoning 4 and -9 sum to -5, which clamps to 0.
  EXPECT_EQ(d.usage[0], (UsageRow{.dedup_key = "codebuddy:m1", .ts = ms(2), .model = "glm-5", .effort = "",
                                  .input = 0, .output = 20, .cache_write_5m = 50, .cache_read = 50,
                                  .reasoning = 0}));
  // m2 takes its time from the integer timestamp and its model from the state; m3 has no timestamp
  // and therefore no row.
  EXPECT_EQ(d.usage[1], (UsageRow{.dedup_key = "codebuddy:m2", .ts = ms(9), .model = "glm-5", .effort = "", .input = 5}));

  // The model and prompt flag survive in the serialized state for the next read.
  const ParseState state = ParseState::from_json(d.state).value();
  EXPECT_EQ(state.model, "glm-5");
  EXPECT_TRUE(state.has_prompt);
}

TEST_F(CodeBuddyTest, UsageClamping) {
  struct Case {
    std::string usage, raw;
    std::optional<std::array<std::int64_t, 4>> row;  // input, cache write, cache read, reasoning
  };
  // Cached tokens above the input are capped, negative cached or write counts become 0, and the
  // larger raw write field wins. A negative input reads as 0, but output 3 still yields an
  // all-zero row. Zero input and output give no row even with cached tokens, and so do non-integer
  // counts.
  const std::vector<Case> cases = {
      {R"("inputTokens":100,"outputTokens":1,"inputTokensDetails":[{"cached_tokens":30},{"cached_tokens":20}])",
       R"("cache_creation_input_tokens":80)", {{0, 50, 50, 0}}},
      {R"("inputTokens":100,"inputTokensDetails":[{"cached_tokens":300}])", "", {{0, 0, 100, 0}}},
      {R"("inputTokens":100,"inputTokensDetails":[{"cached_tokens":-5}])", R"("prompt_cache_write_tokens":-4)",
       {{100, 0, 0, 0}}},
      {R"("inputTokens":10,"outputTokens":2,"outputTokensDetails":[{"reasoning_tokens":3},{"reasoning_tokens":4}])",
       R"("cache_creation_input_tokens":2,"prompt_cache_write_tokens":6)", {{4, 6, 0, 7}}},
      {R"("inputTokens":-10,"outputTokens":3)", "", {{0, 0, 0, 0}}},
      {R"("inputTokens":0,"outputTokens":0,"inputTokensDetails":[{"cached_tokens":5}])", "", std::nullopt},
      {R"("inputTokens":1.5,"outputTokens":"7")", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const fs::path log = root_ / "p" / "u.jsonl";
    // The file is removed and rewritten for each case, so every parse sees exactly one record.
    fs::remove(log);
    write(log, {R"({"type":"message","role":"assistant",)" + ts(1) +
                provider(R"("messageId":"m","usage":{)" + c.usage + R"(},"rawUsage":{)" + c.raw + "}") + "}"});
    const FileDelta d = parse(CodeBuddy::codebuddy(), log);
    if (!c.row) {
      EXPECT_TRUE(d.usage.empty()) << c.usage;
      continue;
    }
    ASSERT_EQ(d.usage.size(), 1u) << c.usage;
    const UsageRow& u = d.usage[0];
    EXPECT_EQ((std::array<std::int64_t, 4>{u.input, u.cache_write_5m, u.cache_read, u.reasoning}), *c.row) << c.usage;
  }
  // Without a message id or a time: no row.
  const fs::path log = root_ / "p" / "none.jsonl";
  // One record lacks a messageId and the other a timestamp; each lack alone drops the row.
  write(log, {R"({"type":"message","role":"assistant",)" + ts(1) + provider(R"("usage":{"inputTokens":5})") + "}",
              R"({"type":"message","role":"assistant")" + provider(R"("messageId":"m","usage":{"inputTokens":5})") +
                  "}"});
  EXPECT_TRUE(parse(CodeBuddy::codebuddy(), log).usage.empty());
}

TEST_F(CodeBuddyTest, UserQueryTagsAndContext) {
  struct Case {
    std::string parts;
    std::vector<std::string> messages;
  };
  // A blank query yields only context, and leading whitespace before a tag still makes the part
  // context. An unclosed query runs to the end of its part. An image part alone makes "[image]"
  // the prompt.
  const std::vector<Case> cases = {
      {R"({"text":"<user_query> \n </user_query>"})", {"meta [context] <user_query> \n </user_query>"}},
      {R"({"text":"  \n<env>x</env>"},{"text":"do it"})", {"meta [context]   \n<env>x</env>", "user do it"}},
      {R"({"text":"<user_query>unclosed"})", {"meta [context] <user_query>unclosed", "user unclosed"}},
      {R"({"type":"image_url"},{"text":" "})", {"user [image]"}},
  };
  for (const Case& c : cases) {
    const fs::path log = root_ / "p" / "q.jsonl";
    fs::remove(log);
    write(log, {R"({"type":"message","role":"user",)" + ts(1) + R"(,"content":[)" + c.parts + "]}"});
    EXPECT_EQ(describe(parse(CodeBuddy::codebuddy(), log)), c.messages) << c.parts;
  }
}

TEST_F(CodeBuddyTest, WorkBuddyReadsTheSameLinesWithItsOwnPrefix) {
  const std::vector<std::string> lines = main_log();
  const fs::path cb = root_ / "p" / "s1.jsonl";
  // The WorkBuddy copy lies below a subagents folder, so it is also checked as a sub-agent keyed
  // under the workbuddy prefix.
  const fs::path wb = home_ / ".workbuddy" / "projects" / "p" / "s1" / "subagents" / "a.jsonl";
  write(cb, lines);
  write(wb, lines);
  const FileDelta c = parse(CodeBuddy::codebuddy(), cb);
  const FileDelta w = parse(CodeBuddy::workbuddy(), wb);
  EXPECT_EQ(w.key, "workbuddy:s1/a");
  EXPECT_EQ(w.parent_key, "workbuddy:s1");
  EXPECT_EQ(w.agent, model::Agent::WorkBuddy);
  EXPECT_EQ(describe(w), describe(c));
  ASSERT_EQ(w.usage.size(), c.usage.size());
  for (std::size_t i = 0; i < c.usage.size(); ++i) {
    // The keys differ only in the agent prefix: substr(4) drops "code" from "codebuddy:", and
    // "work" in front rebuilds the WorkBuddy key.
    EXPECT_EQ("work" + c.usage[i].dedup_key.substr(4), w.usage[i].dedup_key);
    UsageRow same = w.usage[i];
    same.dedup_key = c.usage[i].dedup_key;
    EXPECT_EQ(same, c.usage[i]);
  }
}

TEST_F(CodeBuddyTest, LogReadInGrowthsGivesTheSameIndexRows) {
  // Checks through the shared helper that reading the main log as it grows gives the same rows as
  // one read, which relies on parse resuming from the saved offset and state.
  testing::expect_growths_match_once(CodeBuddy::codebuddy(), root_ / "p" / "s1.jsonl", main_log(), {4, 12}, {6, 17},
                                     dir_.path());
}

TEST_F(CodeBuddyTest, MissingLogIsAnError) {
  // A file that does not exist makes parse return the line source's error rather than an empty
  // delta.
  auto d = CodeBuddy::codebuddy().parse(FileRef{root_ / "p" / "gone.jsonl", 1, 0, model::Agent::CodeBuddy}, 0, {});
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().to_string(), "No such file or directory");
}

}  // namespace
}  // namespace lumivore_core::adapters::codebuddy
