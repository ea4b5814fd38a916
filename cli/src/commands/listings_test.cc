/*
 * Runs the built command-line tool as a child process and checks the exact text, JSON and exit
 * status of help, stats, sessions, search, show and turns. ListingsTest builds a small index once
 * per suite, writing hand-made FileDeltas through index::Writer, so every expected cost and token
 * count can be worked out by hand. RealFixtureListingsTest instead scans the real agent fixtures
 * and cross-checks the output against SQL over the resulting index. The other tests each build
 * their own data directory and point the tool at it through environment variables held by a
 * ScopedEnv.
 */
#include "commands/listings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli_process_test.h"
#include "analysis/overview/overview.h"
#include "index/reader.h"
#include "index/writer.h"
#include "format.h"
#include "base/json.h"
#include "base/sqlite.h"
#include "base/timefmt.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "base/ai_scratch.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::session_delta;
using lumivore_core::model::Agent;
using lumivore_core::model::MsgKind;
namespace model = lumivore_core::model;
namespace fs = std::filesystem;

constexpr std::int64_t kDay1 = 1704067200000;  // 2024-01-01T00:00:00Z
// Returns the milliseconds that lie the given hours and minutes after kDay1. at(2, 30) is kDay1 +
// 9,000,000, and at(27, 10) is 03:10 on the next day.
constexpr std::int64_t at(std::int64_t hours, std::int64_t minutes = 0) {
  return kDay1 + (hours * 60 + minutes) * 60'000;
}

// Appends a message and keeps the delta's counters in step: each User and Assistant message is
// counted, and the first User text becomes first_prompt. The returned reference lets a caller set
// name or is_error, but a later add may reallocate the vector, so use it at once.
model::MsgRow& add(model::FileDelta& d, MsgKind kind, std::string text, std::optional<std::int64_t> ts) {
  model::MsgRow m;
  m.kind = kind;
  m.text = std::move(text);
  m.ts = ts;
  if (kind == MsgKind::User) ++d.user_msgs;
  if (kind == MsgKind::Assistant) ++d.assistant_msgs;
  if (kind == MsgKind::User && !d.first_prompt) d.first_prompt = m.text;
  d.messages.push_back(std::move(m));
  return d.messages.back();
}

// Adds one model call whose id becomes the row's dedup key. The cache write goes to the
// five-minute bucket only.
void call(model::FileDelta& d, std::string id, std::int64_t ts, std::string model, std::int64_t input,
          std::int64_t output = 0, std::int64_t cache_write = 0, std::int64_t cache_read = 0) {
  model::UsageRow u;
  u.dedup_key = std::move(id);
  u.ts = ts;
  u.model = std::move(model);
  u.input = input;
  u.output = output;
  u.cache_write_5m = cache_write;
  u.cache_read = cache_read;
  d.usage.push_back(std::move(u));
}

// Prices per million tokens: claude-sonnet-4-5 3/15 (cache 3.75 write, 0.3
// read), claude-haiku-4-5 1/5, gpt-5.5 5/30. The costs below follow.
std::vector<model::FileDelta> fixture_sessions() {
  std::vector<model::FileDelta> batch;

  // The main session has two prompts, two replies, one edit, a failed tool result, an
  // interruption, a compaction, and calls on two models. c1 costs (1000×3 + 200×15 + 300×3.75 +
  // 5000×0.3) / 1e6 = 0.008625; c2 costs (2,000,000×1 + 1000×5) / 1e6 = 2.005.
  model::FileDelta p = session_delta(Agent::Claude, "claude:s1", "/w/alpha", at(1), at(2, 30));
  p.ai_title = "Refactor the parser";
  p.git_branch = "main";
  p.model = "claude-sonnet-4-5";
  p.source = "cli";
  add(p, MsgKind::User, "please refactor the parser", at(1));
  add(p, MsgKind::Assistant, "Parser refactored.\nTests pass.", at(1, 5));
  add(p, MsgKind::Thinking, "consider the lexer\nfirst", at(1, 6));
  add(p, MsgKind::ToolCall, "Edit src/parser.cc", at(1, 7)).name = "Edit";
  p.messages.back().detail = R"({"file_path":"src/parser.cc","old_string":"a","new_string":"b"})";
  add(p, MsgKind::ToolResult, "ok", at(1, 8));
  add(p, MsgKind::ToolResult, "exit 1", at(1, 9)).is_error = true;
  add(p, MsgKind::Meta, "[Request interrupted by user]", at(1, 10));
  add(p, MsgKind::User, "now [image] the lexer", at(2));
  add(p, MsgKind::ToolCall, "raw call", at(2, 1));
  add(p, MsgKind::Meta, "compacted summary", at(2, 2)).name = "compact";
  add(p, MsgKind::Assistant, "Done with the lexer…", at(2, 30));
  call(p, "c1", at(1), "claude-sonnet-4-5", 1000, 200, 300, 5000);  // 0.008625
  call(p, "c2", at(2), "claude-haiku-4-5", 2'000'000, 1000);        // 2.005
  batch.push_back(std::move(p));

  // A sub-agent of claude:s1 with no title of its own. Its 0.1 call is folded into s1's usage,
  // giving s1 2.113625 and 2,107,500 tokens.
  model::FileDelta a = session_delta(Agent::Claude, "claude:s1/agent-a", "/w/alpha", at(1, 20), at(1, 25));
  a.kind = model::SessionKind::Subagent;
  a.parent_key = "claude:s1";
  add(a, MsgKind::User, "explore the lexer", at(1, 20));
  add(a, MsgKind::Assistant, "the lexer lives in lex.cc", at(1, 25));
  call(a, "a1", at(1, 20), "claude-haiku-4-5", 100'000);  // 0.1
  batch.push_back(std::move(a));

  // Starts on the second day. Its project path is longer than every clipped column and its title
  // longer than 70 chars. Its call costs 5 + 3 = 8.0, and it carries the one quota reading.
  model::FileDelta x =
      session_delta(Agent::Codex, "codex:c1", "/w/a-very-long-project-name-for-tests", at(27), at(27, 10));
  x.custom_title = "Flaky test hunt: " + std::string(70, 'x');
  add(x, MsgKind::User, "fix the flaky test", at(27));
  add(x, MsgKind::Assistant, "The flaky test is fixed", at(27, 10));
  call(x, "x1", at(27), "gpt-5.5", 1'000'000, 100'000);  // 8.0
  model::Quota q;
  q.agent = Agent::Codex;
  q.ts = at(27, 10);
  q.plan = "pro";
  q.used_percent = 42.5;
  q.window_minutes = 300;
  q.resets_at = 1704164400;  // 2024-01-02T03:00:00Z
  x.quota = q;
  batch.push_back(std::move(x));

  // Started by a script: listed only with --all.
  model::FileDelta s = session_delta(Agent::Claude, "claude:auto", "/w/alpha", at(3), at(3));
  s.source = "exec";
  add(s, MsgKind::User, "scripted run", at(3));
  batch.push_back(std::move(s));

  // Has a title but no messages and no calls.
  model::FileDelta e = session_delta(Agent::Claude, "claude:empty", "/w/alpha", at(4), at(4));
  e.ai_title = "Nothing yet";
  batch.push_back(std::move(e));
  return batch;
}

// The built tool over a data directory with a small index; every local time
// is UTC.
class ListingsTest : public ::testing::Test {
 protected:
  // Builds one index for the whole suite. The environment is set before any tool runs, and TZ=UTC
  // makes every local time in the expected output equal to UTC.
  static void SetUpTestSuite() {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.env.set("TZ", "UTC")
        .set("LUMIVORE_HOME", (s.dir / "home").string())
        .set("LUMIVORE_DATA_DIR", (s.dir / "data").string())
        .unset("LUMIVORE_DB")
        .unset("QW_DB");
    auto db = lumivore_core::index::Writer::open(s.dir / "data" / "index.db");
    ASSERT_TRUE(db) << db.error().to_string();
    ASSERT_TRUE(db->apply(fixture_sessions()));
    ASSERT_TRUE(db->refresh_auto(lumivore_core::ai_scratch::dirs));
  }
  static void TearDownTestSuite() { state_.reset(); }

  static fs::path index() { return state_->dir / "data" / "index.db"; }

  // Standard output of a run that must succeed with nothing on stderr.
  static std::string out(const std::vector<std::string>& args) {
    // Uses EXPECT rather than ASSERT so the output is still returned and compared, letting a
    // failure show both the status and the text.
    const auto run = testing::run_cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
  }

 private:
  // Held through a static pointer so the temporary directory and the environment last from
  // SetUpTestSuite to TearDownTestSuite.
  struct State {
    TempDir dir;
    ScopedEnv env;
  };
  static inline std::unique_ptr<State> state_;
};

TEST_F(ListingsTest, HelpNamesTheIndex) {
  // The final line names the index path, which follows LUMIVORE_DATA_DIR.
  EXPECT_EQ(out({"help"}),
            "usage: lumivore-cli <subcommand> [arguments]\n"
            "  scan                                      index the agents' new and grown logs\n"
            "  watch                                     scan as the logs grow and print each new call\n"
            "  archive                                   copy the logs into the archive\n"
            "  paths                                     show the data directory, the index and where each agent's logs are looked for\n"
            "  stats [--days N]                          calls, tokens and cost by agent, model, project and day\n"
            "  sessions [--agent claude|codex] [--project NAME] [--limit N] [--all]  list sessions, most recently updated first\n"
            "  search <text>                             find sessions and messages that contain the text\n"
            "  show <session-key> [--all]                print a session's transcript\n"
            "  turns <session-key> [--json]              a session's turns with their tokens and cost\n"
            "  context <session-key>                     what fills a session's context window\n"
            "  export <session-key> [--html] [-o FILE]   a session as Markdown or HTML\n"
            "  quota                                     the agents' plan quotas\n"
            "  claude-refresh                            renew the stored Claude Code login\n"
            "  bill [YYYY-MM-DD]                         a day's bill as JSON\n"
            "  day [YYYY-MM-DD] [--prompt]               the AI report of a day\n"
            "  week [YYYY-MM-DD] [--prompt] [--no-audit] the AI report of a week\n"
            "  analyze <session-key> [--prompt]          the AI review of a session\n"
            "  backfill [--jobs N] [--force] [--only day|week|session]  write every missing AI review\n"
            "  ask <question>                            answer a question from past sessions\n"
            "  ai-test <agent> <model> [effort]          check that an agent's tool answers as an AI engine\n"
            "  ai-agents                                 the models and efforts each installed agent tool offers\n"
            "--json on sessions / search / show / turns prints a versioned JSON document\n"
            "index: " +
                index().string() + "\n");
}

TEST_F(ListingsTest, StatsPrintsFiveSectionsAndTheCodexQuota) {
  const std::string head =
      "                                calls      input     output    cache_w      cache_r       API $\n";
  // Input 1000 + 2,000,000 + 100,000 + 1,000,000 = 3,101,000 shows as 3.1M, and output 101,200 as
  // 101.2k. Cost 0.008625 + 2.005 + 0.1 + 8.0 = 10.113625 shows as 10.11. The long project label
  // is clipped to 28 chars, the day rows run newest first, and the quota's 42.5 percent prints as
  // 42.
  EXPECT_EQ(out({"stats"}),
            "\ntotal\n" + head +
                "all                                 4       3.1M     101.2k        300         5.0k       10.11\n"
                "\nby agent\n" + head +
                "codex                               1       1.0M     100.0k          0            0        8.00\n"
                "claude                              3       2.1M       1.2k        300         5.0k        2.11\n"
                "\nby model\n" + head +
                "gpt-5.5                             1       1.0M     100.0k          0            0        8.00\n"
                "claude-haiku-4-5                    2       2.1M       1.0k          0            0        2.10\n"
                "claude-sonnet-4-5                   1       1.0k        200        300         5.0k        0.01\n"
                "\nby project\n" + head +
                "a-very-long-project-name-fo…        1       1.0M     100.0k          0            0        8.00\n"
                "alpha                               3       2.1M       1.2k        300         5.0k        2.11\n"
                "\nby day\n" + head +
                "2024-01-02                          1       1.0M     100.0k          0            0        8.00\n"
                "2024-01-01                          3       2.1M       1.2k        300         5.0k        2.11\n"
                "\nCodex quota: 42% of 300-minute window used, resets 01-02 03:00 (pro)\n");
  // No days, or fewer than none: all time.
  EXPECT_EQ(out({"stats", "--days", "-3"}), out({"stats"}));
  EXPECT_EQ(out({"stats", "--days", "0"}), out({"stats"}));
}

TEST_F(ListingsTest, SessionsListsNewestFirst) {
  // The message count sums user and assistant messages, so s1 shows 2 + 2 = 4. Neither the
  // sub-agent nor claude:empty appears in any case below.
  const std::string s1 =
      "2024-01-01 02:30  claude alpha                 4 msgs  Refactor the parser\n"
      "    claude:s1\n";
  // The project is clipped to 18 chars and the title to 70.
  const std::string c1 =
      "2024-01-02 03:10  codex  a-very-long-proje…    2 msgs  Flaky test hunt: "
      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\n"
      "    codex:c1\n";
  const std::string script =
      "2024-01-01 03:00  claude alpha                 1 msgs  scripted run\n"
      "    claude:auto\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Newest first by update time: c1 at day two 03:10, the scripted run at 03:00, then s1 at 02:30.
  // The repeated --limit case shows that a leading plus parses and that the first value is used.
  // grok is a valid agent with no sessions, so it prints nothing.
  const Case cases[] = {
      {{"sessions"}, c1 + s1},
      {{"sessions", "--all"}, c1 + script + s1},
      {{"sessions", "--agent", "claude"}, s1},
      {{"sessions", "--project", "alpha", "--all"}, script + s1},
      {{"sessions", "--project", "/w/a-very-long-project-name-for-tests"}, c1},
      {{"sessions", "--limit", "1"}, c1},
      {{"sessions", "--limit", "+1", "--limit", "9"}, c1},
      {{"sessions", "--limit", "2", "--all"}, c1 + script},
      // A negative limit lists every session; 0 none.
      {{"sessions", "--limit", "-1", "--all"}, c1 + script + s1},
      {{"sessions", "--limit", "-7"}, c1 + s1},
      {{"sessions", "--limit", "0"}, ""},
      {{"sessions", "--agent", "grok"}, ""},
  };
  // The last argument labels a failing case.
  for (const Case& c : cases) EXPECT_EQ(out(c.args), c.out) << c.args.back();
}

TEST_F(ListingsTest, SessionsJsonFoldsSubagentUsage) {
  // Listed with --all so the scripted run shows. s1's tokens 6500 + 2,001,000 + 100,000 =
  // 2,107,500 and cost 2.113625 (printed 2.1136) include its sub-agent's call. claude:auto, with
  // no calls, has null tokens and cost and sorts first as the later update.
  EXPECT_EQ(out({"sessions", "--json", "--agent", "claude", "--all"}), R"([
  {
    "schema": "lumivore.session/1",
    "key": "claude:auto",
    "agent": "claude",
    "kind": "main",
    "parent_key": null,
    "title": "scripted run",
    "project": "alpha",
    "project_path": "/w/alpha",
    "git_branch": null,
    "model": null,
    "source": "exec",
    "created_ms": 1704078000000,
    "updated_ms": 1704078000000,
    "user_msgs": 1,
    "assistant_msgs": 0,
    "subagents": 0,
    "tokens": null,
    "cost_usd": null,
    "resume": "claude --resume auto"
  },
  {
    "schema": "lumivore.session/1",
    "key": "claude:s1",
    "agent": "claude",
    "kind": "main",
    "parent_key": null,
    "title": "Refactor the parser",
    "project": "alpha",
    "project_path": "/w/alpha",
    "git_branch": "main",
    "model": "claude-sonnet-4-5",
    "source": "cli",
    "created_ms": 1704070800000,
    "updated_ms": 1704076200000,
    "user_msgs": 2,
    "assistant_msgs": 2,
    "subagents": 1,
    "tokens": 2107500,
    "cost_usd": 2.1136,
    "resume": "claude --resume s1"
  }
]
)");
  // A valid agent without sessions gives an empty array, not an error.
  EXPECT_EQ(out({"sessions", "--json", "--agent", "grok"}), "[]\n");
}

TEST_F(ListingsTest, SearchPrintsHitsAndTheirCount) {
  // The sub-agent's hits carry its first prompt as their title, and its meta hit is a title match.
  // «» marks the matched word in each snippet.
  const auto run = testing::run_cli({"search", "lexer"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "2024-01-01 01:25  claude explore the lexer  [meta]\n"
            "    explore the lexer\n"
            "2024-01-01 02:30  claude Refactor the parser  [assistant]\n"
            "    Done with the «lexer»…\n"
            "2024-01-01 02:00  claude Refactor the parser  [user]\n"
            "    now [image] the «lexer»\n"
            "2024-01-01 01:25  claude explore the lexer  [assistant]\n"
            "    the «lexer» lives in lex.cc\n"
            "2024-01-01 01:20  claude explore the lexer  [user]\n"
            "    explore the «lexer»\n");
  // The elapsed value varies, so only the start of the line and its last letter are checked.
  EXPECT_TRUE(run.err.starts_with("5 hits in ")) << run.err;
  EXPECT_TRUE(run.err.ends_with("s\n")) << run.err;

  const auto none = testing::run_cli({"search", "zebra"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(none.err.starts_with("0 hits in ")) << none.err;

  // The text is always element 1.
  const auto option_text = testing::run_cli({"search", "--limit", "5", "foo"});
  EXPECT_EQ(option_text.status, 0);
  EXPECT_TRUE(option_text.err.starts_with("0 hits in ")) << option_text.err;
}

// Title hits count towards the limit like message hits.
TEST_F(ListingsTest, SearchLimitGivesExactlyThatManyHits) {
  // "lexer" has five hits, so each limit up to 5 yields exactly that many. Each text hit prints
  // two lines.
  for (const int limit : {1, 2, 4, 5}) {
    const auto run = testing::run_cli({"search", "lexer", "--limit", std::to_string(limit)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.starts_with(std::to_string(limit) + " hits in ")) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 * limit);
  }
  // "flaky" matches both a title and a message, so the cut to one hit also holds in JSON.
  const auto json = lumivore_core::json::parse(out({"search", "flaky", "--json", "--limit", "1"}));
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["hits"].size(), 1u);
}

TEST_F(ListingsTest, SearchJsonWritesNothingToStderr) {
  // The title hit has seq -1 and kind meta, and the JSON title is not clipped. With --json no
  // timing line is written, which out() checks.
  EXPECT_EQ(out({"search", "flaky", "--json", "--limit", "2"}), R"({
  "schema": "lumivore.search/1",
  "query": "flaky",
  "hits": [
    {
      "session_key": "codex:c1",
      "agent": "codex",
      "title": "Flaky test hunt: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
      "parent_title": null,
      "project": "a-very-long-project-name-for-tests",
      "seq": -1,
      "ts": 1704165000000,
      "kind": "meta",
      "snippet": "Flaky test hunt: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    },
    {
      "session_key": "codex:c1",
      "agent": "codex",
      "title": "Flaky test hunt: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
      "parent_title": null,
      "project": "a-very-long-project-name-for-tests",
      "seq": 1,
      "ts": 1704165000000,
      "kind": "assistant",
      "snippet": "The «flaky» test is fixed"
    }
  ]
}
)");
}

TEST_F(ListingsTest, ShowPrintsTheTranscript) {
  // created_at is at(1), printed as 01:00, and the agent is shown by its display name.
  const std::string head =
      "# Refactor the parser\n"
      "Claude Code · /w/alpha · 2024-01-01 01:00\n\n";
  // Without --all only prompts, replies and tool calls print. The Edit call shows its name and
  // then its text, which starts with the name again, and the unnamed call leaves two spaces.
  EXPECT_EQ(out({"show", "claude:s1"}), head +
                                           "\n## You\nplease refactor the parser\n"
                                           "\nParser refactored.\nTests pass.\n"
                                           "  ▸ Edit Edit src/parser.cc\n"
                                           "\n## You\nnow [image] the lexer\n"
                                           "  ▸  raw call\n"
                                           "\nDone with the lexer…\n");
  // --all adds thinking, tool results and meta lines in message order. The thinking's line break
  // prints as a space.
  EXPECT_EQ(out({"show", "claude:s1", "--all"}), head +
                                                    "\n## You\nplease refactor the parser\n"
                                                    "\nParser refactored.\nTests pass.\n"
                                                    "  … consider the lexer first\n"
                                                    "  ▸ Edit Edit src/parser.cc\n"
                                                    "    ↳ ok\n"
                                                    "    ↳ exit 1\n"
                                                    "  · [Request interrupted by user]\n"
                                                    "\n## You\nnow [image] the lexer\n"
                                                    "  ▸  raw call\n"
                                                    "  · compacted summary\n"
                                                    "\nDone with the lexer…\n");
  // A session with no messages prints only its header.
  EXPECT_EQ(out({"show", "claude:empty"}), "# Nothing yet\nClaude Code · /w/alpha · 2024-01-01 04:00\n\n");
}

TEST_F(ListingsTest, ShowJsonHoldsEveryMessage) {
  const std::string doc = out({"show", "codex:c1", "--json"});
  // Tokens are 1,000,000 input + 100,000 output = 1,100,000, and the cost is 8.0. source and model
  // were never set, so they are null.
  EXPECT_EQ(doc, R"({
  "schema": "lumivore.transcript/1",
  "session": {
    "schema": "lumivore.session/1",
    "key": "codex:c1",
    "agent": "codex",
    "kind": "main",
    "parent_key": null,
    "title": "Flaky test hunt: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    "project": "a-very-long-project-name-for-tests",
    "project_path": "/w/a-very-long-project-name-for-tests",
    "git_branch": null,
    "model": null,
    "source": null,
    "created_ms": 1704164400000,
    "updated_ms": 1704165000000,
    "user_msgs": 1,
    "assistant_msgs": 1,
    "subagents": 0,
    "tokens": 1100000,
    "cost_usd": 8.0,
    "resume": "codex resume c1"
  },
  "messages": [
    {
      "seq": 0,
      "ts": 1704164400000,
      "kind": "user",
      "name": null,
      "text": "fix the flaky test",
      "detail": null,
      "is_error": false,
      "clipped": false
    },
    {
      "seq": 1,
      "ts": 1704165000000,
      "kind": "assistant",
      "name": null,
      "text": "The flaky test is fixed",
      "detail": null,
      "is_error": false,
      "clipped": false
    }
  ]
}
)");
  // --all changes nothing in the document.
  EXPECT_EQ(out({"show", "codex:c1", "--json", "--all"}), doc);
  // s1's document includes the thinking message and the folded token count.
  const std::string s1 = out({"show", "claude:s1", "--json"});
  EXPECT_NE(s1.find(R"("kind": "thinking")"), std::string::npos);
  EXPECT_NE(s1.find(R"("tokens": 2107500,)"), std::string::npos);
  EXPECT_NE(out({"show", "claude:empty", "--json"}).find(R"("messages": [])"), std::string::npos);
}

TEST_F(ListingsTest, TurnsPrintsOneBlockPerPrompt) {
  // Turn 1 runs from its prompt at 01:00 to the next at 02:00, 3600s, with 6500 own tokens plus
  // the sub-agent's 100,000, shown as 106.5k. The interruption meta and the failed result flag it,
  // and the Edit counts one file. Turn 2 ends with its last message at 02:30, 1800s, with
  // 2,001,000 tokens shown as 2.0M, and is flagged by the meta named compact.
  EXPECT_EQ(out({"turns", "claude:s1"}),
            "# Refactor the parser\n"
            "Claude Code · /w/alpha · 2 turns\n\n"
            "#1   01:00  3600s    1 tools   1 files   106.5k tok  interrupted, 1 failed\n"
            "     > please refactor the parser\n"
            "     < Parser refactored. Tests pass.\n"
            "#2   02:00  1800s    1 tools   0 files     2.0M tok  compacted\n"
            "     > now [image] the lexer\n"
            "     < Done with the lexer…\n");
  // No prompts means no turns.
  EXPECT_EQ(out({"turns", "claude:empty"}), "# Nothing yet\nClaude Code · /w/alpha · 0 turns\n\n");
}

// The nested session document is the one "sessions --json" prints.
TEST_F(ListingsTest, TurnsJsonCarriesTheSessionAndItsSignals) {
  // The document's top-level keys must come in exactly this order.
  const auto doc = lumivore_core::json::parse(out({"turns", "claude:s1", "--json"}));
  ASSERT_TRUE(doc) << doc.error().to_string();
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"schema", "session", "turns"}));
  EXPECT_EQ((*doc)["schema"], "lumivore.turns/1");
  // Without --all the agent's list holds only s1, so element 0 is s1's session document.
  const auto listed = lumivore_core::json::parse(out({"sessions", "--json", "--agent", "claude"}));
  ASSERT_TRUE(listed);
  EXPECT_EQ(lumivore_core::json::pretty((*doc)["session"]), lumivore_core::json::pretty((*listed)[0]));
  // Turn 1's context_after is its call's input + cache write + cache read, 1000 + 300 + 5000 =
  // 6300, with output not counted; turn 2's is its 2,000,000 input. seq 7 is the second prompt's
  // place among s1's messages, and its "[image]" counts as one image.
  EXPECT_EQ(lumivore_core::json::pretty((*doc)["turns"]), R"([
  {
    "n": 1,
    "seq": 0,
    "ts": 1704070800000,
    "prompt": "please refactor the parser",
    "prompt_chars": 26,
    "images": 0,
    "signals": {
      "duration_ms": 3600000,
      "tool_calls": 1,
      "tool_errors": 1,
      "files_changed": [
        "src/parser.cc"
      ],
      "interrupted": true,
      "compactions": 0,
      "model_calls": 1,
      "tokens": 6500,
      "context_after": 6300,
      "subagent_tokens": 100000,
      "cost": 0.008625,
      "reply_preview": "Parser refactored.\nTests pass."
    }
  },
  {
    "n": 2,
    "seq": 7,
    "ts": 1704074400000,
    "prompt": "now [image] the lexer",
    "prompt_chars": 21,
    "images": 1,
    "signals": {
      "duration_ms": 1800000,
      "tool_calls": 1,
      "tool_errors": 0,
      "files_changed": [],
      "interrupted": false,
      "compactions": 1,
      "model_calls": 1,
      "tokens": 2001000,
      "context_after": 2000000,
      "subagent_tokens": 0,
      "cost": 2.005,
      "reply_preview": "Done with the lexer…"
    }
  }
])");
}

// Each failure ends with "Error: " and its text on stderr and status 1,
// nothing on stdout.
TEST_F(ListingsTest, BadInputEndsTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each case's full stderr text is compared, so any change of wording must be made here too.
  const Case cases[] = {
      {{"show", "claude:nope"}, "no such session"},
      {{"show", "claude:nope", "--json"}, "no such session"},
      {{"turns", "claude:nope"}, "no such session"},
      // The key is always element 1.
      {{"turns", "--json", "claude:s1"}, "no such session"},
      {{"show"}, "usage: lumivore-cli show <session-key> [--all]"},
      {{"turns"}, "usage: lumivore-cli turns <session-key> [--json]"},
      {{"search"}, "usage: lumivore-cli search <text>"},
      // Bad options name themselves.
      {{"sessions", "--limit", "abc"}, "invalid --limit value \"abc\": invalid digit found in string"},
      {{"sessions", "--limit", "-"}, "invalid --limit value \"-\": invalid digit found in string"},
      {{"sessions", "--limit", ""}, "invalid --limit value \"\": cannot parse integer from empty string"},
      {{"sessions", "--limit"}, "--limit needs a value"},
      {{"sessions", "--project"}, "--project needs a value"},
      {{"sessions", "--agent"}, "--agent needs a value"},
      {{"sessions", "--agent", "bogus"},
       "invalid --agent value \"bogus\": one of claude, codex, cursor, kimi, opencode, omp, pi, popagent, grok, dsh, "
       "codebuddy, workbuddy"},
      {{"search", "x", "--limit", "99999999999999999999"},
       "invalid --limit value \"99999999999999999999\": number too large to fit in target type"},
      {{"search", "x", "--limit", "-3"}, "invalid --limit value \"-3\": must be 1 or more"},
      {{"stats", "--days", "-99999999999999999999"},
       "invalid --days value \"-99999999999999999999\": number too small to fit in target type"},
      {{"stats", "--days", "abc"}, "invalid --days value \"abc\": invalid digit found in string"},
      {{"stats", "--days"}, "--days needs a value"},
      {{"sessions", "--project", "nowhere"}, "no project named nowhere"},
      // An option value is no option, whatever it looks like.
      {{"sessions", "--project", "-w"}, "no project named -w"},
      // Options a subcommand does not take name themselves.
      {{"stats", "--json"}, "unknown option --json for stats"},
      {{"sessions", "--jsno"}, "unknown option --jsno for sessions"},
      {{"sessions", "-a"}, "unknown option -a for sessions"},
      {{"show", "claude:s1", "--html"}, "unknown option --html for show"},
      {{"search", "x", "--all"}, "unknown option --all for search"},
      {{"export", "claude:s1", "-x"}, "unknown option -x for export"},
      {{"day", "--promt"}, "unknown option --promt for day"},
  };
  // The subcommand name labels a failing case.
  for (const Case& c : cases) {
    const auto run = testing::run_cli(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    EXPECT_EQ(run.err, "Error: " + c.err + "\n") << c.args[0];
  }
}

TEST(ListingsNoIndexTest, StatsAsksForAScanAndPrintsEmptySections) {
  TempDir dir;
  ScopedEnv env;
  env.set("LUMIVORE_HOME", (dir / "home").string())
      .set("LUMIVORE_DATA_DIR", (dir / "data").string())
      .unset("LUMIVORE_DB")
      .unset("QW_DB");
  // Without an index, stats fails with a hint and leaves no index file behind.
  const auto run = testing::run_cli({"stats"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: no index yet: run `lumivore-cli scan`\n");
  // A bad option value is reported before the index is looked for.
  EXPECT_EQ(testing::run_cli({"stats", "--days", "x"}).err,
            "Error: invalid --days value \"x\": invalid digit found in string\n");
  EXPECT_FALSE(fs::exists(dir / "data" / "index.db"));

  // An index without usage: every head, no row, no quota line.
  ASSERT_TRUE(lumivore_core::index::Writer::open(dir / "data" / "index.db"));
  const auto empty = testing::run_cli({"stats"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  const std::string head =
      "                                calls      input     output    cache_w      cache_r       API $\n";
  EXPECT_EQ(empty.out, "\ntotal\n" + head + "\nby agent\n" + head + "\nby model\n" + head + "\nby project\n" + head +
                           "\nby day\n" + head);
}

}  // namespace
}  // namespace lumivore_cli

namespace lumivore_cli {
namespace {

// The built tool over the real Claude Code fixtures, indexed by its own scan.
class RealFixtureListingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without fixtures, state_ stays null, and every test then fails in SetUp naming the path
    // instead of dereferencing null.
    if (!fs::exists(fixtures())) return;
    state_ = std::make_unique<State>();
    // Other agents' folders are unset so only the fixtures are scanned. The scan runs once for the
    // whole suite.
    state_->env.unset_agent_folders()
        .set("TZ", "UTC")
        .set("LUMIVORE_HOME", (state_->dir / "home").string())
        .set("LUMIVORE_DATA_DIR", (state_->dir / "data").string())
        .set("CLAUDE_CONFIG_DIR", fixtures().string());
    const auto scan = testing::run_cli({"scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
  }
  static void TearDownTestSuite() { state_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(state_) << "no fixtures at " << fixtures();
  }

  static fs::path fixtures() { return lumivore_core::testing::agent_fixtures("claude"); }

  // Rows as texts; ?1, when the statement has it, is the key.
  static std::vector<std::vector<std::string>> query(const std::string& sql, const std::string& key = "") {
    auto conn = lumivore_core::sqlite::Connection::open(state_->dir / "data" / "index.db", SQLITE_OPEN_READONLY);
    EXPECT_TRUE(conn);
    auto stmt = conn->prepare(sql);
    EXPECT_TRUE(stmt) << sql;
    if (stmt && !key.empty()) stmt->bind(1, key);
    std::vector<std::vector<std::string>> rows;
    while (stmt && *stmt->step()) {
      std::vector<std::string> row;
      for (int i = 0; i < stmt->column_count(); ++i) row.push_back(stmt->text(i));
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  struct State {
    TempDir dir;
    ScopedEnv env;
  };
  static inline std::unique_ptr<State> state_;
};

// Splits on runs of spaces, so a label containing a space would become several columns.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', i);
    if (start == std::string_view::npos) break;
    const std::size_t end = line.find(' ', start);
    out.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    i = end == std::string_view::npos ? line.size() : end;
  }
  return out;
}

// The rows of one section of "stats", split into their columns.
std::vector<std::vector<std::string>> section_rows(const std::string& stats, const std::string& title) {
  // Finds the section's title line, skips the heading row, and takes rows until the blank line
  // that starts the next section, or the end of the text. An unknown title gives no rows.
  std::vector<std::vector<std::string>> rows;
  const std::size_t at = stats.find("\n" + title + "\n");
  if (at == std::string::npos) return rows;
  std::string_view rest = std::string_view(stats).substr(at + title.size() + 2);
  rest.remove_prefix(rest.find('\n') + 1);  // the header
  while (!rest.empty() && rest[0] != '\n') {
    const std::size_t nl = rest.find('\n');
    rows.push_back(words(rest.substr(0, nl)));
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  return rows;
}

TEST_F(RealFixtureListingsTest, StatsPerModelAddsUpWithTheUsageRows) {
  const auto run = testing::run_cli({"stats"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto by_model = section_rows(run.out, "by model");
  // The expected per-model rows come straight from SQL. Cache writes add both buckets, as the
  // cache_w column does.
  const auto want = query(
      "SELECT model, count(*), sum(input), sum(output), sum(cache_write_5m + cache_write_1h), sum(cache_read) "
      "FROM usage GROUP BY model ORDER BY model");
  ASSERT_EQ(by_model.size(), want.size()) << run.out;
  ASSERT_GE(want.size(), 2u);
  std::int64_t calls = 0;
  for (const auto& row : want) {
    const auto printed = std::ranges::find(by_model, row[0], [](const auto& r) { return r.front(); });
    ASSERT_NE(printed, by_model.end()) << row[0];
    ASSERT_EQ(printed->size(), 7u);
    EXPECT_EQ((*printed)[1], row[1]) << row[0];
    // Columns 2 to 5 are compared after short_number, since stats prints tokens shortened. The
    // cost column is not checked.
    for (std::size_t col = 2; col < 6; ++col) {
      EXPECT_EQ((*printed)[col], short_number(std::stoll(row[col]))) << row[0] << " column " << col;
    }
    calls += std::stoll(row[1]);
  }
  const auto total = section_rows(run.out, "total");
  ASSERT_EQ(total.size(), 1u);
  // The total row's call count must equal the calls summed over the models.
  EXPECT_EQ(total[0][1], std::to_string(calls));
}

TEST_F(RealFixtureListingsTest, ShowPrintsTheMainSessionWithItsToolCalls) {
  const std::string key = "claude:4d5611e5-241a-462a-8d15-5122611a9569";
  const auto run = testing::run_cli({"show", key});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto session = query("SELECT project_path, created_at FROM sessions WHERE key = ?1", key);
  ASSERT_EQ(session.size(), 1u);
  // The header holds the session's project path and its created time as local_time prints it under
  // UTC.
  EXPECT_NE(run.out.find("\nClaude Code · " + session[0][0] + " · " + local_time(std::stoll(session[0][1])) +
                         "\n\n"),
            std::string::npos);
  // Tool names are taken as the first word after each arrow, so this relies on names without
  // spaces; they must appear in seq order.
  const auto calls = query("SELECT name FROM messages WHERE session_key = ?1 AND kind = 'tool_call' ORDER BY seq", key);
  ASSERT_GT(calls.size(), 10u);
  std::vector<std::string> printed;
  std::string_view rest = run.out;
  for (std::size_t at = rest.find("\n  ▸ "); at != std::string_view::npos; at = rest.find("\n  ▸ ", at + 1)) {
    const std::string_view line = rest.substr(at + std::string_view("\n  ▸ ").size());
    printed.emplace_back(line.substr(0, line.find(' ')));
  }
  ASSERT_EQ(printed.size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(printed[i], calls[i][0]) << i;
  const auto prompts = query("SELECT count(*) FROM messages WHERE session_key = ?1 AND kind = 'user'", key);
  std::size_t you = 0;
  // Each user message prints one "## You" heading.
  for (std::size_t at = run.out.find("\n## You\n"); at != std::string::npos; at = run.out.find("\n## You\n", at + 1)) {
    ++you;
  }
  EXPECT_EQ(std::to_string(you), prompts[0][0]);
}

// The fixture day holds the task the session gave its sub-agent and the
// compaction request: user-kind messages, but not the user's prompts.
TEST_F(RealFixtureListingsTest, TheDaysPromptsAreTheUsersOwn) {
  const std::string key = "claude:4d5611e5-241a-462a-8d15-5122611a9569";
  const auto agents = query(
      "SELECT count(*) FROM messages m JOIN sessions s ON s.key = m.session_key "
      "WHERE s.parent_key = ?1 AND m.kind = 'user' AND date(m.ts / 1000, 'unixepoch') = '2026-02-12'",
      key);
  // The sub-agents hold two user-kind messages that day, and these must not be counted as prompts.
  ASSERT_EQ(agents[0][0], "2");
  const auto own = query(
      "SELECT text FROM messages WHERE session_key = ?1 AND kind = 'user' ORDER BY seq", key);
  ASSERT_EQ(own.size(), 2u);
  // The main session's two own prompts make two turns.
  const auto turns = testing::run_cli({"turns", key});
  ASSERT_EQ(turns.status, 0) << turns.err;
  EXPECT_NE(turns.out.find(" · 2 turns\n"), std::string::npos) << turns.out;

  // The day report counts 2 prompts. Each listed prompt must be the start of one of the session's
  // own prompts, in order.
  const auto day = testing::run_cli({"day", "2026-02-12", "--prompt"});
  ASSERT_EQ(day.status, 0) << day.err;
  EXPECT_TRUE(day.err.starts_with("2026-02-12: 1 sessions, 2 prompts, you active 10 min ")) << day.err;
  EXPECT_NE(day.out.find("- 会话 1 个，提问 2 次\n"), std::string::npos);
  std::vector<std::string> listed;
  for (std::size_t at = day.out.find("\n- 提问 "); at != std::string::npos; at = day.out.find("\n- 提问 ", at + 1)) {
    // Takes the text after the full-width colon, up to the end of the line.
    const std::size_t text = day.out.find("：", at) + std::string_view("：").size();
    listed.push_back(day.out.substr(text, day.out.find('\n', text) - text));
  }
  ASSERT_EQ(listed.size(), own.size()) << day.out;
  for (std::size_t i = 0; i < own.size(); ++i) EXPECT_TRUE(own[i][0].starts_with(listed[i])) << listed[i];

  // The week from that date counts the same two prompts.
  const auto week = testing::run_cli({"week", "2026-02-09", "--prompt"});
  ASSERT_EQ(week.status, 0) << week.err;
  EXPECT_NE(week.out.find("- 提问 2 次，"), std::string::npos) << week.out;
}

}  // namespace
}  // namespace lumivore_cli

namespace lumivore_cli {
namespace {

// One Claude Code log line: a prompt, or a reply with its usage.
std::string claude_line(const std::string& session, const std::string& cwd, const std::string& uuid,
                        const std::string& time, std::int64_t tokens = 0) {
  // A zero token count gives a user prompt line. Otherwise it gives an assistant reply whose
  // request and message ids derive from the uuid and whose input, output and cache-read counts all
  // equal tokens, so a reply totals 3 × tokens.
  const std::string head = R"({"type":")" + std::string(tokens ? "assistant" : "user") + R"(","cwd":")" + cwd +
                           R"(","sessionId":")" + session + R"(","uuid":")" + uuid + R"(","timestamp":")" + time +
                           R"(",)";
  if (!tokens) return head + R"("message":{"role":"user","content":"go on"}})" + "\n";
  const std::string n = std::to_string(tokens);
  return head + R"("requestId":"r-)" + uuid + R"(","message":{"id":"m-)" + uuid +
         R"(","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"text","text":"done"}],)" +
         R"("usage":{"input_tokens":)" + n + R"(,"output_tokens":)" + n + R"(,"cache_read_input_tokens":)" + n +
         "}}}\n";
}

// A sub-agent that ran in a sub-folder, or in another project's folder,
// counts for its parent's project in every view.
TEST(ProjectTotalsTest, SubAgentsCountForTheirParentsProject) {
  TempDir dir;
  ScopedEnv env;
  const fs::path claude = dir / "claude";
  env.unset_agent_folders()
      .set("TZ", "UTC")
      .set("LUMIVORE_HOME", (dir / "home").string())
      .set("LUMIVORE_DATA_DIR", (dir / "data").string())
      .set("CLAUDE_CONFIG_DIR", claude.string());
  struct Log {
    const char* file;
    const char* session;
    const char* cwd;
    std::int64_t tokens;
  };
  // agent-x ran in a sub-folder of app, and agent-y in app's folder although its parent is in lib.
  // Expected: app = 3×100 + 3×30 = 390 and lib = 3×200 + 3×7 = 621, with agent-y's 21 going to
  // lib.
  const Log logs[] = {
      {"-w-app/a1.jsonl", "a1", "/w/app", 100},
      {"-w-app/a1/subagents/agent-x.jsonl", "a1", "/w/app/assets", 30},
      {"-w-lib/b1.jsonl", "b1", "/w/lib", 200},
      {"-w-lib/b1/subagents/agent-y.jsonl", "b1", "/w/app", 7},
  };
  // A running counter gives every line across all files a distinct uuid.
  int line = 0;
  for (const Log& log : logs) {
    const std::string first = "u" + std::to_string(++line), second = "u" + std::to_string(++line);
    lumivore_core::testing::write_file(
        claude / "projects" / log.file,
        claude_line(log.session, log.cwd, first, "2024-01-01T10:00:00.000Z") +
            claude_line(log.session, log.cwd, second, "2024-01-01T10:01:00.000Z", log.tokens));
  }
  ASSERT_EQ(testing::run_cli({"scan"}).status, 0);

  const auto stats = testing::run_cli({"stats"});
  ASSERT_EQ(stats.status, 0) << stats.err;
  std::map<std::string, std::int64_t> in_stats;
  for (const auto& row : section_rows(stats.out, "by project")) {
    ASSERT_EQ(row.size(), 7u);
    // Adds the four token columns. Each value stays under 1000, so short_number prints plain
    // integers that stoll can read.
    in_stats[row[0]] = std::stoll(row[2]) + std::stoll(row[3]) + std::stoll(row[4]) + std::stoll(row[5]);
  }
  EXPECT_EQ(in_stats, (std::map<std::string, std::int64_t>{{"app", 390}, {"lib", 621}})) << stats.out;

  const auto listed = testing::run_cli({"sessions", "--json", "--all"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto sessions = lumivore_core::json::parse(listed.out);
  ASSERT_TRUE(sessions) << listed.out;
  std::map<std::string, std::int64_t> in_sessions;
  std::map<std::string, double> session_costs;
  // Sums tokens by project name for the comparison with stats, and cost by project path for the
  // overview check.
  for (const auto& s : *sessions) {
    in_sessions[s["project"]] += s["tokens"].get<std::int64_t>();
    session_costs[s["project_path"]] += s["cost_usd"].get<double>();
  }
  EXPECT_EQ(in_sessions, in_stats);

  auto db = lumivore_core::index::Reader::open(dir / "data" / "index.db");
  ASSERT_TRUE(db);
  // The overview's project cards must give the same tokens, and costs within 1e-4.
  const auto overview = lumivore_core::overview::load(*db, 0);
  ASSERT_TRUE(overview) << overview.error().to_string();
  std::map<std::string, std::int64_t> in_overview;
  for (const auto& card : overview->projects) {
    in_overview[card.name] = card.tokens;
    EXPECT_NEAR(card.cost, session_costs[card.path], 1e-4) << card.path;
  }
  EXPECT_EQ(in_overview, in_stats);
}

// "--days N" counts the last N local calendar days, today included.
TEST(StatsDaysTest, CountsFromTheLocalMidnightOfTheFirstDay) {
  TempDir dir;
  ScopedEnv env;
  env.set("TZ", "UTC")
      .set("LUMIVORE_HOME", (dir / "home").string())
      .set("LUMIVORE_DATA_DIR", (dir / "data").string())
      .unset("LUMIVORE_DB")
      .unset("QW_DB");
  // Two calls, one now and one exactly 48 hours earlier, which under UTC is two calendar days
  // back.
  const std::int64_t now = lumivore_core::timefmt::now_ms();
  constexpr std::int64_t kDay = 86'400'000;
  model::FileDelta d = session_delta(Agent::Claude, "claude:d", "/w/d", now - 2 * kDay, now);
  add(d, MsgKind::User, "hi", now - 2 * kDay);
  call(d, "today", now, "claude-haiku-4-5", 1);
  call(d, "two days ago", now - 2 * kDay, "claude-haiku-4-5", 1);
  auto db = lumivore_core::index::Writer::open(dir / "data" / "index.db");
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->apply(std::vector<model::FileDelta>{d}));

  // Reads the call count from the total row, or "none" when the row is missing.
  const auto calls = [](const std::string& days) {
    const auto run = testing::run_cli({"stats", "--days", days});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto total = section_rows(run.out, "total");
    return total.empty() ? std::string("none") : total[0][1];
  };
  // 1 day is today only, and 2 adds yesterday: one call each time. 3 reaches the older call. 0 is
  // all time, and INT64_MAX passes kMaxDaysBack, so it counts from the beginning of time.
  EXPECT_EQ(calls("1"), "1");
  EXPECT_EQ(calls("2"), "1");
  EXPECT_EQ(calls("3"), "2");
  EXPECT_EQ(calls("0"), "2");
  EXPECT_EQ(calls("9223372036854775807"), "2");
}

}  // namespace
}  // namespace lumivore_cli
