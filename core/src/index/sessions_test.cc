/*
 * Tests the Reader's session and message queries. SessionQueriesTest reads the shared fixture
 * index and checks listing, visibility, counting, day grouping and time ranges by comparing
 * compact text renderings of the results. SessionRowTest builds a fresh one-row index for each
 * test and edits it with raw SQL, so it can check how session_from_row decodes values the writer
 * never stores. Tests that switch agents off rely on TearDown to switch them back on, so later
 * tests see every agent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/reader.h"
#include "testing/result_value.h"
#include "testing/test_index.h"
#include "testing/index_fixture.h"
#include "testing/temp_env.h"
#include "base/ai_scratch.h"

namespace lumivore_core::index {
namespace {

using model::Agent;
using model::SessionInfo;
using testing::at;
using testing::minutes_of;

// Joins keys with single spaces, so each expectation checks both membership and order; an empty
// list gives "".
std::string keys(const std::vector<SessionInfo>& sessions) {
  std::string out;
  for (const SessionInfo& s : sessions) out += (out.empty() ? "" : " ") + s.key;
  return out;
}

using lumivore_core::testing::value;

class SessionQueriesTest : public testing::IndexFixture {
 protected:
  // Agents switched off inside a test would otherwise stay off and hide rows from the tests that
  // follow.
  void TearDown() override { set_agents_off({}); }
};

// The whole struct is compared, so any field not set here must read back as its default.
TEST_F(SessionQueriesTest, SessionReadsEveryColumn) {
  SessionInfo expected;
  expected.key = "claude:p";
  expected.agent = Agent::Claude;
  expected.kind = model::SessionKind::Main;
  expected.title = "Refactor the parser";  // the AI title: the custom one is empty
  expected.project_path = "/w/alpha";
  expected.project = "alpha";
  expected.git_branch = "main";
  expected.model = "claude-sonnet-4-5";
  expected.source = "cli";
  expected.created_at = at(1);
  expected.updated_at = at(5);
  expected.user_msgs = 3;
  expected.assistant_msgs = 1;
  expected.file_path = "/logs/claude:p.jsonl";
  expected.subagents = 2;
  expected.note = "check later";
  EXPECT_EQ(value(db().session("claude:p")), expected);

  const auto sub = value(db().session("claude:p/agent-a"));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->kind, model::SessionKind::Subagent);
  EXPECT_EQ(sub->parent_key, "claude:p");
  EXPECT_EQ(sub->title, "explore the lexer");
  EXPECT_TRUE(sub->starred);
  EXPECT_FALSE(sub->hidden);

  const auto hidden = value(db().session("codex:h"));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->hidden, true);
  EXPECT_FALSE(hidden->is_auto);
  const auto shown = value(db().session("claude:shown"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->hidden, false);
  EXPECT_TRUE(shown->is_auto);
  EXPECT_EQ(shown->project, "");
  const auto titled = value(db().session("codex:q"));
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->title, "Flaky test hunt");

  EXPECT_EQ(value(db().session("claude:nope")), std::nullopt);
  // The session exists even though it has no messages, so session() finds it while sessions() and
  // the counts leave it out.
  EXPECT_TRUE(value(db().session("claude:empty")));  // listed nowhere, but there
}

TEST_F(SessionQueriesTest, ChildrenOldestFirst) {
  EXPECT_EQ(keys(value(db().children("claude:p"))), "claude:p/agent-a claude:p/agent-b");
  EXPECT_EQ(keys(value(db().children("codex:q"))), "");
  // The parent of claude:gone/agent-x is not in the index, but children() matches on parent_key
  // alone.
  EXPECT_EQ(keys(value(db().children("claude:gone"))), "claude:gone/agent-x");
}

TEST_F(SessionQueriesTest, SessionListFiltersAndPages) {
  struct Case {
    const char* name;
    SessionFilter filter;
    const char* keys;
  };
  // Each case runs the same sessions() call with one filter; the default limit and offset are
  // large enough to return every match.
  const Case cases[] = {
      // Hidden, script-run, sub-agent, internal and empty sessions are left
      // out; claude:shown is script-run but the user showed it.
      {"visible", {}, "codex:q claude:p claude:shown"},
      {"agent", {.agent = Agent::Claude}, "claude:p claude:shown"},
      {"project", {.project = "/w/alpha"}, "claude:p"},
      {"custom title, any case", {.title = "FLAKY"}, "codex:q"},
      {"AI title, trimmed", {.title = " refactor\t"}, "claude:p"},
      {"first prompt", {.title = "scripted"}, "claude:shown"},
      {"underscore is a wildcard", {.title = "p_rser"}, "claude:p"},
      {"blank title adds nothing", {.title = "   "}, "codex:q claude:p claude:shown"},
      {"starred, hidden too", {.starred_only = true}, "cursor:r"},
      // Ties on updated_at (claude:auto, codex:h) go by key.
      {"hidden too",
       {.include_hidden = true},
       "codex:q claude:ai cursor:r claude:p claude:auto codex:h claude:shown"},
      {"page", {.include_hidden = true, .limit = 3, .offset = 3}, "claude:p claude:auto codex:h"},
      {"last page", {.include_hidden = true, .limit = 3, .offset = 6}, "claude:shown"},
      {"agent and hidden", {.agent = Agent::Codex, .include_hidden = true}, "codex:q codex:h"},
      {"nothing matches", {.agent = Agent::Cursor}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys(value(db().sessions(c.filter))), c.keys) << c.name;
  }
}

// Only hidden_count takes a project; the visible column ignores it, so "/w/beta" still expects all
// 3 visible sessions.
TEST_F(SessionQueriesTest, CountsFollowTheVisibilityRule) {
  struct Case {
    std::optional<Agent> agent;
    std::optional<std::string_view> project;
    std::int64_t visible;  // session_count (agent only)
    std::int64_t hidden;
  };
  // Hidden: codex:h and cursor:r by the user, claude:auto and claude:ai as
  // script runs; claude:shown, flagged visible, never counts.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 3, 4}, {Agent::Claude, std::nullopt, 2, 2}, {Agent::Codex, std::nullopt, 1, 1},
      {Agent::Grok, std::nullopt, 0, 0},  {std::nullopt, "/w/beta", 3, 1},     {Agent::Codex, "/w/alpha", 1, 0},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.agent ? c.agent->id() : "any") + " " +
                             std::string(c.project.value_or("any"));
    EXPECT_EQ(value(db().session_count(c.agent)), c.visible) << name;
    EXPECT_EQ(value(db().indexed_session_count(c.agent)), c.visible) << name;
    EXPECT_EQ(value(db().hidden_count(c.agent, c.project)), c.hidden) << name;
  }
  // starred_count applies no kind or visibility clause, so a hidden main session and a sub-agent
  // both count.
  EXPECT_EQ(value(db().starred_count()), 2);  // cursor:r (hidden) and a sub-agent
}

// Switching codex off changes the sessions view, so session_count drops from 3 to 2 and
// session("codex:q") finds nothing. indexed_session_count reads main.sessions and stays at 3.
TEST_F(SessionQueriesTest, SwitchedOffAgentsLeaveReadOnlyCountsButNotIndexedOnes) {
  auto ro = Reader::open(index_path());
  ASSERT_TRUE(ro) << ro.error().to_string();
  set_agents_off({"codex"});
  EXPECT_EQ(value(ro->session_count(std::nullopt)), 2);
  EXPECT_EQ(value(ro->session_count(Agent::Codex)), 0);
  EXPECT_EQ(value(ro->indexed_session_count(std::nullopt)), 3);
  EXPECT_EQ(value(ro->indexed_session_count(Agent::Codex)), 1);
  EXPECT_EQ(keys(value(ro->sessions({}))), "claude:p claude:shown");
  EXPECT_EQ(value(ro->session("codex:q")), std::nullopt);
  set_agents_off({});
  EXPECT_EQ(value(ro->session_count(std::nullopt)), 3);
  EXPECT_EQ(value(ro->indexed_session_count(std::nullopt)), 3);
}

TEST_F(SessionQueriesTest, MessagesOfEveryKindInSequence) {
  std::string out;
  // Each message is rendered as its seq, its minutes (or "-" when undated), its kind, its tool
  // name and the first 12 characters of its text.
  for (const model::Message& m : value(db().messages("claude:p"))) {
    out += std::to_string(m.seq) + "|" + (m.ts ? std::to_string(minutes_of(*m.ts)) : "-") + "|" +
           std::string(to_text(m.kind)) + "|" + m.name.value_or("-") + "|" + m.text.substr(0, 12) + "|" +
           std::to_string(m.offset) + "\n";
  }
  EXPECT_EQ(out,
            "0|60|user|-|please refac|0\n"
            "1|120|assistant|-|Parser refac|10\n"
            "2|121|thinking|-|the parser n|20\n"
            "3|122|tool_call|Bash|grep parser|30\n"
            "4|123|tool_result|-|parser.cc:12|40\n"
            "5|180|user|-|now add test|50\n"
            "6|-|user|-|an undated n|60\n");
  EXPECT_TRUE(value(db().messages("claude:nope")).empty());
}

TEST_F(SessionQueriesTest, ProjectsOfVisibleSessionsNewestFirst) {
  std::string out;
  for (const ProjectRow& p : value(db().projects())) {
    out += p.path + "|" + p.name + "|" + std::to_string(p.sessions) + "|" + std::to_string(minutes_of(p.updated_at)) +
           "\n";
  }
  // claude:shown has no project; the other alpha and beta sessions are hidden.
  EXPECT_EQ(out, "/w/beta|beta|1|1500\n/w/alpha|alpha|1|300\n");
}

std::string days(const std::vector<DayRow>& rows) {
  std::string out;
  for (const DayRow& d : rows) out += d.day + "|" + std::to_string(d.sessions) + "|" + std::to_string(d.prompts) + "\n";
  return out;
}

// Starting at at(3) drops day one's prompts at minutes 60, 60 and 90, so day one goes from 8
// prompts to 5 and from 7 sessions to 5. Leaving out own runs removes one session and one prompt,
// taking 7 and 8 to 6 and 7.
TEST_F(SessionQueriesTest, ActiveDaysCountOnlyTheUsersPrompts) {
  // Day one: claude:p's two dated prompts, and one each of codex:h,
  // claude:auto, claude:shown, cursor:r, claude:ai and codex:q. What the
  // sub-agents and the internal session were told is the agents' own, and
  // the undated prompt has no day.
  EXPECT_EQ(days(value(db().active_days(testing::kDay1))), "2024-01-02|1|1\n2024-01-01|7|8\n");
  EXPECT_EQ(days(value(db().active_days(at(3)))), "2024-01-02|1|1\n2024-01-01|5|5\n");
  const sql::Scope without_own_runs{ai_scratch::dirs};
  EXPECT_EQ(days(value(db().active_days(testing::kDay1, without_own_runs))), "2024-01-02|1|1\n2024-01-01|6|7\n");
}

std::string minutes(const std::vector<std::int64_t>& times) {
  std::string out;
  for (std::int64_t t : times) out += (out.empty() ? "" : " ") + std::to_string(minutes_of(t));
  return out;
}

// The range [kDay1, at(3)) is half-open, so it ends before minute 180.
TEST_F(SessionQueriesTest, PromptTimesAreHalfOpenAndSkipOwnRunsOnRequest) {
  // The prompts at 180 (claude:p, codex:h) are past the end; the sub-agent's
  // task at 150 is not a prompt.
  EXPECT_EQ(minutes(value(db().prompt_times(testing::kDay1, at(3)))), "60 60 90");
  EXPECT_EQ(minutes(value(db().prompt_times(at(7), at(8)))), "420");
  const sql::Scope without_own_runs{ai_scratch::dirs};
  // The only prompt between at(7) and at(8), at minute 420, belongs to an own run and disappears.
  // The earlier range keeps all three prompts.
  EXPECT_EQ(minutes(value(db().prompt_times(at(7), at(8), without_own_runs))), "");
  EXPECT_EQ(minutes(value(db().prompt_times(testing::kDay1, at(3), without_own_runs))), "60 60 90");
}

std::string timed(const std::vector<TimedMessage>& rows) {
  std::string out;
  for (const TimedMessage& t : rows) {
    out += t.session_key + "|" + t.parent_key.value_or("-") + "|" + std::to_string(t.message.seq) + "|" +
           std::string(to_text(t.message.kind)) + (t.prompt ? " prompt" : "") + "\n";
  }
  return out;
}

// Only a main session's user messages are marked as the user's prompts.
TEST_F(SessionQueriesTest, MessagesBetweenListEveryKindInTimeOrder) {
  // Between minutes 120 and 180, claude:p's seq 0 at minute 60 and seq 5 at minute 180 are both
  // outside. None of these rows is a main session's user message, so none is marked as a prompt.
  EXPECT_EQ(timed(value(db().messages_between(at(2), at(3)))),
            "claude:p|-|1|assistant\n"
            "claude:p|-|2|thinking\n"
            "claude:p|-|3|tool_call\n"
            "claude:p|-|4|tool_result\n"
            "claude:p/agent-a|claude:p|0|user\n"
            "claude:p/agent-a|claude:p|1|assistant\n"
            "claude:int|-|0|user\n");
  EXPECT_EQ(timed(value(db().messages_between(at(7), at(8)))), "claude:ai|-|0|user prompt\n");

  // A NULL ts fails both range comparisons, so undated messages never appear, even for the widest
  // range.
  std::string undated;
  for (const TimedMessage& t : value(db().messages_between(INT64_MIN, INT64_MAX))) {
    if (!t.message.ts) undated += t.session_key;
  }
  EXPECT_EQ(undated, "");

  const sql::Scope without_own_runs{ai_scratch::dirs};
  EXPECT_EQ(timed(value(db().messages_between(at(7), at(8), without_own_runs))), "");
}

TEST_F(SessionQueriesTest, LatestLogWithModel) {
  struct Case {
    Agent agent;
    const char* model;
    std::int64_t since;
    std::optional<std::string> log;
  };
  const Case cases[] = {
      {Agent::Claude, "claude-haiku-4-5", 0, "/logs/claude:ai.jsonl"},
      {Agent::Claude, "claude-haiku-4-5", at(7, 1), std::nullopt},
      {Agent::Claude, "CLAUDE-HAIKU-4-5", 0, std::nullopt},  // compared exactly
      {Agent::Codex, "claude-haiku-4-5", 0, std::nullopt},
      {Agent::Codex, "gpt-5.5", 0, "/logs/codex:q.jsonl"},
      // Only the internal session, which has no log, used opus.
      {Agent::Claude, "claude-opus-4-1", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value(db().latest_log_with_model(c.agent, c.model, c.since)), c.log) << c.model;
  }
}

// Rows that the writer never produces, written by hand.
class SessionRowTest : public ::testing::Test {
 protected:
  // Each test gets its own index in a temporary directory. db_ points into index_ and is valid
  // only while index_ holds a value.
  void SetUp() override {
    index_.emplace(dir_ / "index.db");
    db_ = &index_->reader();
    write_row();
  }
  // user_msgs is 1 so the row passes the with-messages clause of sessions(). ASSERT_TRUE in this
  // void helper returns only from the helper.
  void write_row() {
    model::FileDelta d;
    d.path = "/logs/a.jsonl";
    d.key = "claude:a";
    d.project_path = "/w/a";
    d.user_msgs = 1;
    const model::FileDelta batch[] = {d};
    ASSERT_TRUE(index_->writer().apply(batch));
  }
  void exec(std::string_view sql) { ASSERT_TRUE(index_->writer().conn().exec(sql)); }

  testing::TempDir dir_;
  std::optional<testing::TestIndex> index_;
  Reader* db_ = nullptr;
};

// Unreadable agent and kind texts fall back to Claude and Main instead of failing the read.
TEST_F(SessionRowTest, UnknownAgentAndKindReadAsDefaults) {
  exec("UPDATE sessions SET agent = 'martian', kind = 'weird'");
  const auto s = value(db_->session("claude:a"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->agent, Agent::Claude);
  EXPECT_EQ(s->kind, model::SessionKind::Main);
}

TEST_F(SessionRowTest, WronglyTypedColumnFailsTheWholeQuery) {
  struct Case {
    const char* update;
    const char* error;
  };
  // The expected errors name the column index in session_from_row's order.
  const Case cases[] = {
      {"UPDATE sessions SET project_path = x'00'", "Invalid column type Blob at index: 5, name: project_path"},
      // The project path is read first.
      {"UPDATE sessions SET project_path = x'00', key = x'01'",
       "Invalid column type Blob at index: 5, name: project_path"},
      {"UPDATE sessions SET file_path = x'00'", "Invalid column type Blob at index: 13, name: file_path"},
      {"UPDATE sessions SET created_at = 1.5", "Invalid column type Real at index: 9, name: created_at"},
  };
  for (const Case& c : cases) {
    // The table is rebuilt for each case so one case's bad value cannot carry into the next.
    exec("DELETE FROM sessions");
    write_row();
    exec(c.update);
    // include_hidden keeps the visibility clause out, so the damaged row is always read.
    const auto list = db_->sessions({.include_hidden = true});
    ASSERT_FALSE(list) << c.update;
    EXPECT_EQ(list.error().to_string(), c.error);
  }
}

}  // namespace
}  // namespace lumivore_core::index
