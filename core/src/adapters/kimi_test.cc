/*
 * Tests the Kimi Code adapter against session trees built in a temporary directory: where the root
 * comes from, which files discovery keeps, the session and sub-agent fields taken from state.json,
 * and how each wire record becomes messages, usage rows and carried-over parse state. Every test
 * first points KIMI_CODE_HOME and the app's home and database into the temporary directory.
 * Expectations are compared as strings built by the describe helpers, so a change in their format
 * changes every expectation.
 */
#include "adapters/kimi.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "adapters/kimi_wire.h"
#include "testing/messages.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters::kimi {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;

// Messages rendered with their detail, in the form the expectations below use: kind, [name], text,
// "| detail", "!" for an error, and "@" followed by the time or "-" when there is none.
std::vector<std::string> describe(const FileDelta& d) { return testing::describe_messages(d, {.detail = true}); }

// "key model effort in/out/cw5/cw1/cr/reasoning @ts"
std::vector<std::string> describe_usage(const FileDelta& d) {
  // One line per row so a whole delta compares as one vector; the effort is printed even when
  // empty, which leaves two spaces, as in "rec-model  1/0/0/0/0/0".
  std::vector<std::string> out;
  for (const model::UsageRow& u : d.usage) {
    out.push_back(u.dedup_key + " " + u.model + " " + u.effort + " " + std::to_string(u.input) + "/" +
                  std::to_string(u.output) + "/" + std::to_string(u.cache_write_5m) + "/" +
                  std::to_string(u.cache_write_1h) + "/" + std::to_string(u.cache_read) + "/" +
                  std::to_string(u.reasoning) + " @" + std::to_string(u.ts));
  }
  return out;
}

class KimiTest : public ::testing::Test {
 protected:
  // Each variable the adapter might read is set or unset here, with the home, database and Kimi
  // home all placed in the temporary directory.
  void SetUp() override {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string()).unset("QW_HOME")
        .set("LUMIVORE_DB", (dir_ / "data" / "index.db").string())
        .unset("QW_DB").set("KIMI_CODE_HOME", base_.string());
  }

  // The log path of one agent of a session in group g1, following
  // <group>/<session>/agents/<agent>/wire.jsonl.
  fs::path wire(const std::string& session, const std::string& agent) {
    return root_ / "g1" / session / "agents" / agent / "wire.jsonl";
  }

  // Parses from `start` with a fresh Kimi and the file's real size; a failure is reported and an
  // empty delta returned, so later checks fail instead of reading an error result.
  FileDelta parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    const FileRef file{p, fs::file_size(p), 0, model::Agent::Kimi};
    auto d = Kimi().parse(file, start, std::move(state));
    EXPECT_TRUE(d) << d.error().to_string();
    return d ? std::move(d).value() : FileDelta{};
  }

  // Declared before base_ and root_, which are built from it in declaration order.
  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path base_ = dir_ / "kimi";
  fs::path root_ = base_ / "sessions";
};

// The root is "sessions" under KIMI_CODE_HOME; an empty and an unset variable both fall back to
// .kimi-code under the LUMIVORE_HOME directory.
TEST_F(KimiTest, RootFollowsKimiCodeHome) {
  EXPECT_EQ(Kimi().roots(), std::vector<fs::path>{root_});
  // An empty variable is no folder: the default, never the working directory.
  env_.set("KIMI_CODE_HOME", "");
  EXPECT_EQ(Kimi().roots(), std::vector<fs::path>{dir_ / "home" / ".kimi-code" / "sessions"});
  env_.unset("KIMI_CODE_HOME");
  EXPECT_EQ(Kimi().roots(), std::vector<fs::path>{dir_ / "home" / ".kimi-code" / "sessions"});
}

// Puts decoys beside the real logs: a file with another name, a directory named wire.jsonl,
// directory links standing in for a group, a session and an agent, and a loose file at the root.
// Three logs are expected, and the s3 log, itself a link to a file, is one of them.
TEST_F(KimiTest, DiscoveryFindsEveryAgentLog) {
  testing::write_file(wire("s1", "main"), "{}\n");
  testing::write_file(wire("s1", "a1"), "{}\n");
  testing::write_file(root_ / "g1" / "s1" / "agents" / "a2" / "other.jsonl", "{}\n");
  fs::create_directories(wire("s2", "main"));  // a directory named wire.jsonl
  testing::write_file(dir_ / "elsewhere" / "log", "{}\n");
  fs::create_directories(wire("s3", "main").parent_path());
  fs::create_symlink(dir_ / "elsewhere" / "log", wire("s3", "main"));
  // Links to directories in place of a group, session or agent are skipped.
  fs::create_directories(dir_ / "hidden" / "s9" / "agents" / "main");
  testing::write_file(dir_ / "hidden" / "s9" / "agents" / "main" / "wire.jsonl", "{}\n");
  fs::create_directory_symlink(dir_ / "hidden", root_ / "g2");
  fs::create_directory_symlink(dir_ / "hidden" / "s9", root_ / "g1" / "s9");
  fs::create_directory_symlink(dir_ / "hidden" / "s9" / "agents" / "main", root_ / "g1" / "s1" / "agents" / "a3");
  // A log directly in the root is too shallow for the group/session/agents/agent layout.
  testing::write_file(root_ / "loose.jsonl", "{}\n");

  std::vector<std::string> found;
  for (const FileRef& f : Kimi().discover()) {
    EXPECT_EQ(f.agent, model::Agent::Kimi);
    // Paths relative to the root are sorted so the check does not depend on listing order.
    found.push_back(f.path.lexically_relative(root_).string());
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"g1/s1/agents/a1/wire.jsonl", "g1/s1/agents/main/wire.jsonl",
                                             "g1/s3/agents/main/wire.jsonl"}));
}

// The main log takes the session's fields; each other agent gets a "kimi:s1/<agent>" key, is a
// sub-agent, and shares the session's project path but neither its custom title nor its creation
// time.
TEST_F(KimiTest, SessionFieldsAndSubAgentKeys) {
  // cwd is a number here, so workDir gives the project; the custom title is trimmed; a1's title is
  // the first line of its swarmItem label, trimmed.
  testing::write_file(root_ / "g1" / "s1" / "state.json", R"({
    "cwd": 5, "workDir": "/w", "isCustomTitle": true, "title": "  My session  ",
    "createdAt": "2025-01-02T03:04:05.678+08:00",
    "agents": {
      "a1": {"labels": {"swarmItem": "  Review the tests\nthen more"}},
      "a2": {"parentAgentId": "a1", "labels": {"parentAgentId": "main"}},
      "a3": {"parentAgentId": 7, "labels": {"parentAgentId": "a2"}}
    }})");
  // The logs are empty, so every field checked below comes from state.json alone, which is why
  // main's updated_at equals its created_at.
  for (const char* agent : {"main", "a1", "a2", "a3", "a4"}) testing::write_file(wire("s1", agent), "");

  const FileDelta main = parse(wire("s1", "main"));
  EXPECT_EQ(main.key, "kimi:s1");
  EXPECT_EQ(main.native_id, "s1");
  EXPECT_EQ(main.kind, model::SessionKind::Main);
  EXPECT_EQ(main.source, std::nullopt);
  EXPECT_EQ(main.parent_key, std::nullopt);
  EXPECT_EQ(main.project_path, "/w");
  EXPECT_EQ(main.custom_title, "My session");
  // The timestamp with its +08:00 offset becomes epoch milliseconds, the .678 fraction kept as the
  // last three digits.
  EXPECT_EQ(main.created_at, 1'735'758'245'678);
  EXPECT_EQ(main.updated_at, 1'735'758'245'678);

  struct Case {
    const char* agent;
    const char* parent;
    std::optional<std::string> title;
  };
  // a2's top-level parentAgentId "a1" wins over its label; a3's is a number, so its label's "a2"
  // is used; a4, absent from agents, hangs off the session itself.
  for (const Case& c : {Case{"a1", "kimi:s1", "Review the tests"}, Case{"a2", "kimi:s1/a1", std::nullopt},
                        Case{"a3", "kimi:s1/a2", std::nullopt}, Case{"a4", "kimi:s1", std::nullopt}}) {
    const FileDelta d = parse(wire("s1", c.agent));
    EXPECT_EQ(d.key, std::string("kimi:s1/") + c.agent);
    EXPECT_EQ(d.native_id, std::string("s1/") + c.agent);
    EXPECT_EQ(d.kind, model::SessionKind::Subagent);
    EXPECT_EQ(d.source, "subagent");
    EXPECT_EQ(d.parent_key, c.parent) << c.agent;
    EXPECT_EQ(d.ai_title, c.title);
    EXPECT_EQ(d.custom_title, std::nullopt);
    EXPECT_EQ(d.created_at, std::nullopt);
    EXPECT_EQ(d.project_path, "/w");
  }
}

// Each case rewrites state.json and parses an empty main log. An empty cwd gives no project even
// with workDir set; an integer createdAt is kept as is while 1.5 gives none; a title counts only
// with isCustomTitle true and text left after trimming; state that is not JSON leaves every field
// unset without failing the parse.
TEST_F(KimiTest, StateFileValues) {
  struct Case {
    std::string state;
    std::optional<std::string> project;
    std::optional<std::string> title;
    std::optional<std::int64_t> created;
  };
  const std::vector<Case> cases = {
      {R"({"cwd":"","workDir":"/w"})", std::nullopt, std::nullopt, std::nullopt},
      {R"({"workDir":"/w","createdAt":1234})", "/w", std::nullopt, 1234},
      {R"({"isCustomTitle":false,"title":"T","createdAt":1.5})", std::nullopt, std::nullopt, std::nullopt},
      {R"({"isCustomTitle":true,"title":"   "})", std::nullopt, std::nullopt, std::nullopt},
      {"not json", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    testing::write_file(root_ / "g1" / "s1" / "state.json", c.state);
    testing::write_file(wire("s1", "main"), "");
    const FileDelta d = parse(wire("s1", "main"));
    EXPECT_EQ(d.project_path, c.project) << c.state;
    EXPECT_EQ(d.custom_title, c.title) << c.state;
    EXPECT_EQ(d.created_at, c.created) << c.state;
  }
}

// A wire.jsonl whose parent is not "agents" gets no key and no messages, yet its offset still
// reaches the end of the file.
TEST_F(KimiTest, PathOutsideTheLayoutIsReadToItsEnd) {
  const fs::path p = root_ / "g1" / "s1" / "notagents" / "main" / "wire.jsonl";
  testing::write_file(p, "{\"type\":\"llm.request\",\"model\":\"m\"}\n");
  const FileDelta d = parse(p);
  EXPECT_EQ(d.key, "");
  EXPECT_EQ(d.offset, fs::file_size(p));
  EXPECT_TRUE(d.messages.empty());
}

// One wire log with every record the decoder reads.
std::string wire_fixture() {
  return R"({"type":"usage.record","usageScope":"request","time":40,"model":"rec-model","usage":{"inputOther":1}})"
         "\n"
         R"({"type":"llm.request","model":"","modelAlias":"alias-ignored"})" "\n"
         R"({"type":"llm.request","modelAlias":"kimi-k2"})" "\n"
         R"({"type":"profile.bind","thinkingEffort":"high"})" "\n"
         R"({"type":"config.update","cwd":"/proj"})" "\n"
         R"({"type":"config.update","cwd":"/later"})" "\n"
         R"({"type":"context.append_message","time":100,"message":{"role":"user","content":[{"type":"text","text":"Do it\nnow"}]}})" "\n"
         R"({"type":"context.append_message","time":101,"message":{"role":"user","content":"  ","origin":{"kind":"user"}}})" "\n"
         R"({"type":"context.append_message","time":102,"message":{"role":"user","content":"tick","origin":{"kind":"system_trigger"}}})" "\n"
         R"({"type":"context.append_message","time":103,"message":{"role":"user","content":"hook says","origin":{"kind":"hook"}}})" "\n"
         R"({"type":"context.append_message","time":104,"message":{"role":"assistant","content":"ignored"}})" "\n"
         R"({"type":"context.append_loop_event","time":110,"event":{"type":"content.part","part":{"type":"think","think":"pondering"}}})" "\n"
         R"({"type":"context.append_loop_event","time":111,"event":{"type":"content.part","part":{"type":"text","text":"  "}}})" "\n"
         R"({"type":"context.append_loop_event","time":112,"event":{"type":"content.part","part":{"type":"text","text":"Answer"}}})" "\n"
         R"({"type":"context.append_loop_event","time":113,"event":{"type":"tool.call","name":"Shell","toolCallId":"tc1","args":{"command":"ls"}}})" "\n"
         R"({"type":"context.append_loop_event","time":114,"event":{"type":"tool.result","toolCallId":"tc1","result":{"output":"a b","isError":true}}})" "\n"
         R"({"type":"context.append_loop_event","time":115,"event":{"type":"tool.result","toolCallId":"zz","result":"plain"}})" "\n"
         R"({"type":"context.append_loop_event","time":120,"event":{"type":"step.end","messageId":"m7","usage":{"inputOther":10,"output":5,"inputCacheCreation":3,"inputCacheRead":7}}})" "\n"
         R"({"type":"context.append_loop_event","time":121,"event":{"type":"step.end","uuid":"u1","usage":{"output":-2}}})" "\n"
         R"({"type":"context.append_loop_event","time":122,"event":{"type":"step.end","usage":{"output":2.0,"inputOther":18446744073709551615}}})" "\n"
         R"({"type":"context.append_loop_event","time":123,"event":{"type":"step.end","messageId":"","uuid":"","usage":{}}})" "\n"
         R"({"type":"context.append_loop_event","time":"124","event":{"type":"step.end","messageId":"m8","usage":{}}})" "\n"
         R"({"type":"context.append_loop_event","time":125,"event":{"type":"step.end","messageId":"m9"}})" "\n"
         R"({"type":"usage.record","usageScope":"request","time":42,"usage":{"inputOther":4}})" "\n"
         R"({"type":"usage.record","usageScope":"turn","time":43,"usage":{"inputOther":4}})" "\n"
         R"({"type":"usage.record","time":44,"usage":{"inputOther":4}})" "\n"
         R"({"type":"usage.record","usageScope":"request","usage":{"inputOther":4}})" "\n"
         R"({"type":"usage.record","usageScope":"tool","time":45})" "\n"
         R"({"type":"turn.step.interrupted","time":130,"message":"Stopped by user"})" "\n"
         R"({"type":"turn.step.interrupted","time":131,"message":""})" "\n"
         R"({"type":"context.apply_compaction","time":140,"summary":"the story so far"})" "\n"
         R"({"type":"context.apply_compaction","time":1.5})" "\n"
         R"({"type":"mystery","time":1})" "\n"
         "[1,2]\n"
         "not json\n";
}

TEST_F(KimiTest, WireRecordsAndTheirUsageKeys) {
  const fs::path p = wire("s1", "main");
  testing::write_file(p, wire_fixture());
  const FileDelta d = parse(p);
  // The empty model of the first llm.request keeps its alias from being read, so kimi-k2 from the
  // second wins; the first config.update's cwd is kept over the later one.
  EXPECT_EQ(d.model, "kimi-k2");
  EXPECT_EQ(d.project_path, "/proj");
  EXPECT_EQ(d.first_prompt, "Do it");
  // user_msgs counts "Do it" and the system_trigger "tick"; the blank message, the hook's and the
  // assistant's do not count.
  EXPECT_EQ(d.user_msgs, 2);
  EXPECT_EQ(d.assistant_msgs, 1);
  // The span starts at 100, not 40, because usage records never widen it; it ends at the
  // compaction at 140.
  EXPECT_EQ(d.created_at, 100);
  EXPECT_EQ(d.updated_at, 140);
  EXPECT_EQ(d.offset, fs::file_size(p));
  // tc1's result takes the Shell name from its call, zz's result has no name, and the compaction
  // with time 1.5 is kept but has no time.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "user Do it\nnow @100",
                             "user tick @102",
                             "meta [hook] hook says @103",
                             "thinking pondering @110",
                             "assistant Answer @112",
                             "tool_call [Shell] ls | {\n  \"command\": \"ls\"\n} @113",
                             "tool_result [Shell] a b ! @114",
                             "tool_result plain @115",
                             "meta [error] Stopped by user ! @130",
                             "meta [compact] Conversation compacted | the story so far @140",
                             "meta [compact] Conversation compacted @-",
                         }));
  // The line offset of the step with neither id.
  const std::string log = wire_fixture();
  const std::size_t no_id = log.find(R"({"type":"context.append_loop_event","time":123)");
  // Rows in file order. The first uses the record's own model and no effort, since neither is
  // known yet; later rows use kimi-k2 and high. u1 keeps its negative output; 2.0 and a count
  // above int64 read as 0. The string time "124", the step without usage and the turn, scopeless
  // and timeless records give no row.
  EXPECT_EQ(describe_usage(d), (std::vector<std::string>{
                                   "k:s1/main:request:40 rec-model  1/0/0/0/0/0 @40",
                                   "k:m7 kimi-k2 high 10/5/3/0/7/0 @120",
                                   "k:s1/main:u1 kimi-k2 high 0/-2/0/0/0/0 @121",
                                   "k:kimi:s1@" + std::to_string(log.find(R"({"type":"context.append_loop_event","time":122)")) +
                                       " kimi-k2 high 0/0/0/0/0/0 @122",
                                   "k:kimi:s1@" + std::to_string(no_id) + " kimi-k2 high 0/0/0/0/0/0 @123",
                                   "k:s1/main:request:42 kimi-k2 high 4/0/0/0/0/0 @42",
                                   "k:s1/main:tool:45 kimi-k2 high 0/0/0/0/0/0 @45",
                               }));
  // The state hands the key, model, effort and prompt flag on to the next parse.
  const ParseState st = *ParseState::from_json(d.state);
  EXPECT_EQ(st.key, "kimi:s1");
  EXPECT_EQ(st.model, "kimi-k2");
  EXPECT_EQ(st.effort, "high");
  EXPECT_TRUE(st.has_prompt);
}

// Two parses of one growing sub-agent log, the second starting at the first's offset with its
// state.
TEST_F(KimiTest, SubAgentUsageKeysNameTheAgentAndStateCarriesOver) {
  const fs::path p = wire("s1", "a1");
  testing::write_file(p, R"({"type":"llm.request","model":"k2"})" "\n"
                         R"({"type":"context.append_message","time":1,"message":{"role":"user","content":"first"}})" "\n"
                         R"({"type":"context.append_loop_event","time":2,"event":{"type":"tool.call","toolCallId":"t","args":null}})" "\n");
  const FileDelta first = parse(p);
  EXPECT_EQ(first.key, "kimi:s1/a1");
  EXPECT_EQ(first.first_prompt, "first");
  testing::append_file(p, R"({"type":"context.append_message","time":3,"message":{"role":"user","content":"second"}})" "\n"
                          R"({"type":"context.append_loop_event","time":4,"event":{"type":"tool.result","toolCallId":"t","result":{"output":""}}})" "\n"
                          R"({"type":"usage.record","usageScope":"request","time":5})" "\n"
                          R"({"type":"context.append_loop_event","time":6,"event":{"type":"step.end","uuid":"u","usage":{}}})" "\n");
  // No llm.request follows, yet the model is k2 from the state; the state's prompt flag leaves
  // first_prompt unset and counts only "second".
  const FileDelta next = parse(p, first.offset, *ParseState::from_json(first.state));
  EXPECT_EQ(next.model, "k2");
  EXPECT_EQ(next.first_prompt, std::nullopt);
  EXPECT_EQ(next.user_msgs, 1);
  // The call was read by the earlier parse: its name came in the state.
  EXPECT_EQ(describe(next), (std::vector<std::string>{"user second @3", "tool_result [tool]  @4"}));
  // A sub-agent's scoped keys name the agent, a1; with no profile.bind the effort stays empty, and
  // the usage record without a usage object gives zeros.
  EXPECT_EQ(describe_usage(next), (std::vector<std::string>{"k:s1/a1:request:5 k2  0/0/0/0/0/0 @5",
                                                            "k:s1/a1:u k2  0/0/0/0/0/0 @6"}));
  // A call without a name and with null args renders as "tool" and "null" for both summary and
  // detail.
  EXPECT_EQ(describe(first).back(), "tool_call [tool] null | null @2");
}

// usage_row alone: the four counts land in their columns and the others stay 0; without a usage
// object every count is 0.
TEST(KimiUsageRow, Counts) {
  logjson::LineParser p;
  const model::UsageRow row =
      usage_row("k", 9, "m", *p.parse(R"({"inputOther":10,"output":5,"inputCacheCreation":3,"inputCacheRead":7})"));
  EXPECT_EQ(row, (model::UsageRow{.dedup_key = "k", .ts = 9, .model = "m", .effort = "", .input = 10, .output = 5,
                                  .cache_write_5m = 3, .cache_write_1h = 0, .cache_read = 7, .reasoning = 0}));
  EXPECT_EQ(usage_row("k", 9, "m", std::nullopt).input, 0);
}

// The log does not exist, so parse fails whatever size the reference claims.
TEST_F(KimiTest, MissingLogIsAnError) {
  const FileRef file{wire("s1", "main"), 10, 0, model::Agent::Kimi};
  EXPECT_FALSE(Kimi().parse(file, 0, {}));
}

}  // namespace
}  // namespace lumivore_core::adapters::kimi
