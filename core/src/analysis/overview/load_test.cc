/*
 * Checks overview::load_at end to end. OverviewFixtureTest reads the index that the IndexFixture
 * base provides and compares whole documents, including the exact compact JSON and its parse round
 * trip. OverviewLoadTest builds a tiny index for each case: session(), message() and call() queue
 * FileDelta rows in batch_, and run() writes them in one Writer::apply, stores the hidden flags,
 * then opens a Reader and loads. Every row must therefore be queued before run(). TZ is forced to
 * UTC so that local days, weekdays and hours match the literal dates.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "analysis/store.h"
#include "base/json.h"
#include "analysis/overview/overview.h"
#include "testing/index_fixture.h"
#include "testing/result_value.h"
#include "testing/temp_env.h"
#include "index/writer.h"

namespace lumivore_core::overview {
namespace {

using testing::at;
using testing::kDay;
using testing::kDay1;
using testing::kMinute;

using lumivore_core::testing::value;

class OverviewFixtureTest : public testing::IndexFixture {
 protected:
  // Opens a Reader on the fixture's index and unwraps the Result with value(). days is the range
  // length, with 0 meaning all time, and now fixes the moment the range ends at.
  static Overview load_ro(std::int64_t days, std::int64_t now) {
    auto ro = index::Reader::open(index_path());
    EXPECT_TRUE(ro);
    return value(load_at(*ro, days, now));
  }
};

// Hidden and script-run trees count nowhere, the program's own runs are
// script-run, an orphan sub-agent counts under its own missing parent, an
// internal session's usage counts but not its messages, and a call whose
// session is gone counts in the totals but in no project.
TEST_F(OverviewFixtureTest, AllTimeOnTheFixtureIndex) {
  // Both active days are in range, so recent holds every token and before holds none.
  const Overview d = load_ro(0, at(36));
  EXPECT_EQ(d.first_day, "2024-01-01");
  EXPECT_EQ(d.days, 2);
  EXPECT_EQ(d.agents, 2u);
  EXPECT_EQ(d.tokens, 10'310'000);
  EXPECT_NEAR(d.cost, 29.30, 1e-9);
  EXPECT_EQ(d.fresh, 8'310'000);
  EXPECT_EQ(d.cache_read, 2'000'000);
  EXPECT_EQ(d.recent, 10'310'000);
  EXPECT_EQ(d.before, 0);
  EXPECT_EQ(d.sessions, 3);  // claude:p, codex:q, claude:shown
  EXPECT_EQ(d.subagents, 2);
  EXPECT_EQ(d.prompts, 5);  // the sub-agents' tasks are not the user's
  EXPECT_EQ(d.replies, 4);
  EXPECT_EQ(d.tool_calls, 1);
  EXPECT_EQ(d.agent_minutes, 30);
  EXPECT_EQ(d.active_minutes, 20);
  EXPECT_EQ(d.active_days, 2);
  EXPECT_EQ(d.longest_streak, 2);
  // Both days fall in the week starting Monday 2024-01-01, so the weekly series has one row with
  // all tokens.
  ASSERT_EQ(d.weeks.size(), 1u);
  EXPECT_EQ(d.weeks[0], (WeekTokens{"2024-01-01", 10'310'000}));
  ASSERT_EQ(d.by_agent.size(), 2u);
  EXPECT_EQ(d.by_agent[0].agent, model::Agent::Claude);
  EXPECT_EQ(d.by_agent[0].calls, 6);
  EXPECT_EQ(d.by_agent[0].tokens, 6'910'000);
  EXPECT_EQ(d.by_agent[0].first_ms, at(1));
  EXPECT_EQ(d.by_agent[0].last_ms, at(5, 10));
  // Rows are weekdays with Monday first and columns are local hours, so [0][1] is Monday 01:00 and
  // [1][1] is Tuesday 01:00.
  EXPECT_EQ(d.heat[0][1], 2u);
  EXPECT_EQ(d.heat[0][4], 1u);
  EXPECT_EQ(d.heat[1][1], 1u);
  ASSERT_EQ(d.projects.size(), 2u);
  EXPECT_EQ(d.projects[0].path, "/w/alpha");
  EXPECT_EQ(d.projects[0].sessions, 1);
  EXPECT_EQ(d.projects[0].tokens, 6'510'000);
  EXPECT_EQ(d.projects[1].tokens, 3'300'000);
  ASSERT_EQ(d.models.size(), 4u);
  EXPECT_EQ(d.models[0].model, "claude-haiku-4-5");
  EXPECT_EQ(d.models[0].calls, 4);
  EXPECT_EQ(d.models_rest, (Rest{0, 0}));

  const Records& r = d.records;
  ASSERT_TRUE(r.biggest);
  EXPECT_EQ(r.biggest->session, (SessionRef{"claude:p", "Refactor the parser", model::Agent::Claude, "alpha"}));
  EXPECT_EQ(r.biggest->tokens, 6'400'000);
  ASSERT_TRUE(r.longest);
  EXPECT_EQ(r.longest->session.key, "codex:q");
  EXPECT_EQ(r.longest->span_ms, 21 * testing::kHour);
  EXPECT_EQ(r.longest->prompts, 2);
  EXPECT_EQ(r.busiest_day, (BusiestDay{"2024-01-01", 8'310'000, 3, 4}));
  ASSERT_TRUE(r.priciest_call);
  EXPECT_EQ(r.priciest_call->session.key, "codex:q");
  EXPECT_EQ(r.priciest_call->ts, at(25));
  EXPECT_EQ(r.priciest_call->context_tokens, 2'000'000);
  ASSERT_TRUE(r.most_subagents);
  EXPECT_EQ(r.most_subagents->session.key, "claude:p");
  EXPECT_EQ(r.most_subagents->count, 2);
  EXPECT_EQ(r.longest_stretch, (LongestStretch{"2024-01-01", 5, ""}));
}

// A one-day range: the session that began the day before counts its span
// from the range's start, its agent row keeps the real creation time, and
// `before` is the day before.
TEST_F(OverviewFixtureTest, OneDayRangeMatchesItsDocument) {
  // With days = 1 only the second day is in range, and `before` is the day before it, whose
  // 8,310,000 tokens match the all-time busiest day.
  const Overview d = load_ro(1, at(36));
  // Builds the expected heat rows: seven rows of 24 zeros, except for a 1 at Tuesday, hour 1.
  std::string heat;
  for (int day = 0; day < 7; ++day) {
    heat += day ? ",[" : "[";
    for (int h = 0; h < 24; ++h) heat += std::string(h ? "," : "") + (day == 1 && h == 1 ? "1" : "0");
    heat += "]";
  }
  const std::string ref = "{\"key\":\"codex:q\",\"title\":\"Flaky test hunt\",\"agent\":\"Codex\",\"project\":\"beta\"}";
  // Comparing the whole text also pins the member order, the agent spelling, the [count, tokens]
  // rests and the records written as arrays or null.
  EXPECT_EQ(to_text(d),
            "{\"range_days\":1,\"first_day\":\"2024-01-02\",\"days\":1,\"agents\":1,\"tokens\":2000000,\"cost\":10.0,"
            "\"fresh\":2000000,\"cache_read\":0,\"recent\":2000000,\"before\":8310000,\"sessions\":1,\"subagents\":0,"
            "\"prompts\":1,\"replies\":0,\"tool_calls\":0,\"tool_errors\":0,\"agent_minutes\":1,\"active_minutes\":5,"
            "\"active_days\":1,\"longest_streak\":1,\"weeks\":[[\"2024-01-01\",2000000]],\"by_agent\":[{\"agent\":"
            "\"Codex\",\"sessions\":1,\"calls\":1,\"tokens\":2000000,\"cost\":10.0,\"first_ms\":1704081600000,"
            "\"last_ms\":1704157200000}],\"heat\":[" +
                heat +
                "],\"projects\":[{\"path\":\"/w/beta\",\"name\":\"beta\",\"sessions\":1,\"tokens\":2000000,\"cost\":"
                "10.0}],\"projects_rest\":[0,0],\"models\":[{\"model\":\"gpt-5.5\",\"calls\":1,\"tokens\":2000000,"
                "\"cost\":10.0}],\"models_rest\":[0,0],\"records\":{\"biggest\":[" +
                ref + ",2000000,10.0],\"longest\":[" + ref + ",3600000,1],\"busiest_day\":[\"2024-01-02\",2000000,1,1],"
                "\"priciest_call\":[" + ref + ",1704157200000,2000000,10.0],\"most_subagents\":null,"
                "\"longest_stretch\":[\"2024-01-02\",5,\"beta\"]}}");
  // Reading the text back must give an equal document, which ties from_json to to_json member by
  // member.
  const auto back = parse(to_text(d));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
}

// Small indexes written for one behaviour each, in UTC.
class OverviewLoadTest : public ::testing::Test {
 protected:
  // load_at computes local days from TZ, so UTC plus tzset puts day boundaries on UTC midnight, in
  // line with kDay1.
  OverviewLoadTest() {
    env_.set("TZ", "UTC");
    ::tzset();
  }
  ~OverviewLoadTest() override { ::tzset(); }

  // Returns a reference into batch_. The next session() call may reallocate the vector, so each
  // case finishes with a session before adding another.
  model::FileDelta& session(std::string key, std::string project = "/w/p") {
    model::FileDelta d;
    d.agent = model::Agent::Claude;
    d.path = "/logs/" + key;
    d.key = std::move(key);
    d.kind = model::SessionKind::Main;
    d.project_path = std::move(project);
    d.size = d.offset = 1;
    d.full_replace = true;
    batch_.push_back(std::move(d));
    return batch_.back();
  }
  // Keeps the delta's tallies in step with its messages: the user and assistant counters, and
  // created_at/updated_at widened to cover ts.
  static void message(model::FileDelta& d, model::MsgKind kind, std::int64_t ts) {
    model::MsgRow m;
    m.kind = kind;
    m.text = "x";
    m.ts = ts;
    if (kind == model::MsgKind::User) ++d.user_msgs;
    if (kind == model::MsgKind::Assistant) ++d.assistant_msgs;
    d.messages.push_back(m);
    d.created_at = d.created_at ? std::min(*d.created_at, ts) : ts;
    d.updated_at = d.updated_at ? std::max(*d.updated_at, ts) : ts;
  }
  // The dedup_key is the session key plus ts, so two calls of one session at the same ts would
  // share a key.
  static void call(model::FileDelta& d, std::int64_t ts, std::int64_t input) {
    model::UsageRow u;
    u.dedup_key = d.key + std::to_string(ts);
    u.ts = ts;
    u.model = "m";
    u.input = input;
    d.usage.push_back(u);
  }

  // The Writer is scoped so that it closes before the flags are stored and before the Reader opens
  // the same file.
  Overview run(std::int64_t days, std::int64_t now) {
    {
      auto rw = index::Writer::open(dir_ / "index.db");
      EXPECT_TRUE(rw);
      EXPECT_TRUE(rw->apply(batch_));
    }
    for (const auto& [key, hidden] : flags_) {
      auto store = analysis::AnalysisStore::open(dir_ / "analyses.db");
      EXPECT_TRUE(store && store->set_hidden(key, hidden));
    }
    auto ro = index::Reader::open(dir_ / "index.db");
    EXPECT_TRUE(ro);
    return value(load_at(*ro, days, now));
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::vector<model::FileDelta> batch_;
  std::vector<std::pair<std::string, bool>> flags_;
};

// An empty index leaves every member at its default; only range_days echoes the request.
TEST_F(OverviewLoadTest, EmptyIndexGivesTheEmptyDocument) {
  Overview expected;
  expected.range_days = 30;
  EXPECT_EQ(run(30, kDay1), expected);
}

// 2024-01-03 is a Wednesday: seven days count from Thursday 2023-12-28, and
// `before` is the seven days before that.
TEST_F(OverviewLoadTest, RecentAndBeforeWindows) {
  // kDay1 is 2024-01-01 00:00 UTC, so this is Wednesday noon, and thursday is midnight on
  // 2023-12-28. `before` runs from 2023-12-21 to 2023-12-27.
  const std::int64_t wednesday = kDay1 + 2 * kDay + 12 * testing::kHour;
  const std::int64_t thursday = kDay1 - 4 * kDay;
  model::FileDelta& s = session("claude:s");
  message(s, model::MsgKind::User, thursday - 7 * kDay);  // first day of `before`
  call(s, thursday - 7 * kDay, 1);
  call(s, thursday - 7 * kDay - 1, 10);  // just outside it
  call(s, thursday, 100);
  call(s, wednesday, 1000);
  message(s, model::MsgKind::User, wednesday);
  const Overview week = run(7, wednesday);
  // In range are the 100 at thursday and the 1000 at wednesday. The 1 lands in before, and the 10
  // lands nowhere.
  EXPECT_EQ(week.tokens, 1100);
  EXPECT_EQ(week.recent, 1100);
  EXPECT_EQ(week.before, 1);
  EXPECT_EQ(week.first_day, "2023-12-28");
  EXPECT_EQ(week.days, 7);
  ASSERT_EQ(week.weeks.size(), 2u);
  EXPECT_EQ(week.weeks[0], (WeekTokens{"2023-12-25", 100}));
  EXPECT_EQ(week.weeks[1], (WeekTokens{"2024-01-01", 1000}));

  // All time: today and the 29 days before it, then the 30 before those.
  auto ro = index::Reader::open(dir_ / "index.db");
  ASSERT_TRUE(ro);
  const std::int64_t later = wednesday + 23 * kDay;  // 2024-01-26: recent from 2023-12-28
  const Overview all = value(load_at(*ro, 0, later));
  // All time adds 1+10+100+1000. Recent covers 2023-12-28 to 2024-01-26, and before covers the 30
  // days ending 2023-12-27, which hold the 1 and the 10.
  EXPECT_EQ(all.tokens, 1111);
  EXPECT_EQ(all.recent, 1100);
  EXPECT_EQ(all.before, 11);
}

TEST_F(OverviewLoadTest, ActivityMinutesStreaksAndStretches) {
  model::FileDelta& s = session("claude:s");
  // 30 minutes apart: one stretch of 35; 30 minutes and 1 ms: two of 5.
  message(s, model::MsgKind::User, kDay1);
  message(s, model::MsgKind::User, kDay1 + 30 * kMinute);
  message(s, model::MsgKind::User, kDay1 + kDay);
  message(s, model::MsgKind::User, kDay1 + kDay + 30 * kMinute + 1);
  message(s, model::MsgKind::User, kDay1 + 2 * kDay);
  // Days 1, 2, 3 and 5 have user messages: four active days, of which the first three form a
  // streak of 3.
  message(s, model::MsgKind::User, kDay1 + 4 * kDay);
  // Agent minutes 0, 5 and 20 of an hour: runs of 6 and 1.
  model::FileDelta& t = session("claude:t", "/w/q");
  const std::int64_t hour = kDay1 + 10 * kDay;
  // Session t has only assistant and tool-result messages, so it adds agent minutes but no active
  // day or active minute.
  message(t, model::MsgKind::Assistant, hour);
  // 5 minutes and 59 seconds still falls in minute 5, so minutes 0 through 5 form the run of 6.
  message(t, model::MsgKind::Assistant, hour + 5 * kMinute + 59'000);
  message(t, model::MsgKind::ToolResult, hour + 20 * kMinute);
  const Overview d = run(0, kDay1 + 20 * kDay);
  EXPECT_EQ(d.active_days, 4);
  EXPECT_EQ(d.longest_streak, 3);
  EXPECT_EQ(d.active_minutes, 35 + 5 + 5 + 5 + 5);
  EXPECT_EQ(d.records.longest_stretch, (LongestStretch{"2024-01-01", 35, "p"}));
  EXPECT_EQ(d.agent_minutes, 6 + 1 + 5 * 1 + 1);  // the user messages' own minutes, 5 runs
}

// A sub-agent with its own hidden flag still counts while its parent is
// visible; under a hidden parent nothing counts; an internal session's
// messages count nowhere but its usage does. Only the main session's user
// message is a prompt.
TEST_F(OverviewLoadTest, VisibilityFollowsTheRootSession) {
  model::FileDelta& p = session("claude:p");
  message(p, model::MsgKind::User, kDay1);
  model::FileDelta& a = session("claude:p/a");
  a.kind = model::SessionKind::Subagent;
  a.parent_key = "claude:p";
  message(a, model::MsgKind::User, kDay1 + kMinute);
  message(a, model::MsgKind::Assistant, kDay1 + kMinute);
  call(a, kDay1 + kMinute, 10);
  model::FileDelta& h = session("claude:h");
  message(h, model::MsgKind::User, kDay1);
  call(h, kDay1, 1000);
  model::FileDelta& hc = session("claude:h/c");
  hc.kind = model::SessionKind::Subagent;
  hc.parent_key = "claude:h";
  message(hc, model::MsgKind::User, kDay1);
  message(hc, model::MsgKind::Assistant, kDay1);
  call(hc, kDay1 + 1, 2000);
  model::FileDelta& in = session("claude:i");
  in.kind = model::SessionKind::Internal;
  message(in, model::MsgKind::User, kDay1);
  call(in, kDay1 + 2, 5);
  flags_ = {{"claude:p/a", true}, {"claude:h", true}, {"claude:h/c", false}};
  const Overview d = run(0, kDay1 + kDay);
  // The 10 comes from p's sub-agent, whose own hidden flag is ignored, and the 5 from the internal
  // session. h's 1000 and its child's 2000 drop with the hidden root, even though the child's own
  // flag is false.
  EXPECT_EQ(d.tokens, 15);
  // The only prompt is p's user message. The one reply is the sub-agent's assistant message, and
  // the internal session's message counts in neither.
  EXPECT_EQ(d.prompts, 1);
  EXPECT_EQ(d.replies, 1);
  EXPECT_EQ(d.sessions, 1);
  EXPECT_EQ(d.subagents, 1);
  ASSERT_TRUE(d.records.biggest);
  EXPECT_EQ(d.records.biggest->session.key, "claude:p");
}

// Eleven projects keep ten rows and count the eleventh in the rest; seven
// models keep six.
TEST_F(OverviewLoadTest, RowsBeyondTheFirstFewAreCountedTogether) {
  // Session i gets project /w/p{i}, 100+i tokens and model m{i mod 7}. Projects therefore rank
  // from p10 (110) down to p1 (101), and p0's 100 goes to the rest.
  for (int i = 0; i < 11; ++i) {
    model::FileDelta& s = session("claude:s" + std::to_string(i), "/w/p" + std::to_string(i));
    message(s, model::MsgKind::User, kDay1 + i * kMinute);
    call(s, kDay1 + i * kMinute, 100 + i);
    s.usage.back().model = "m" + std::to_string(i % 7);
  }
  const Overview d = run(0, kDay1 + kDay);
  ASSERT_EQ(d.projects.size(), 10u);
  EXPECT_EQ(d.projects.front().path, "/w/p10");
  EXPECT_EQ(d.projects.front().name, "p10");
  EXPECT_EQ(d.projects_rest, (Rest{1, 100}));
  ASSERT_EQ(d.models.size(), 6u);
  // The model totals are m3 213, m2 211, m1 209, m0 207, m6 106 and m5 105; m4's 104 is left over.
  EXPECT_EQ(d.models.front().model, "m3");  // 103 + 110
  EXPECT_EQ(d.models_rest, (Rest{1, 104}));
}

}  // namespace
}  // namespace lumivore_core::overview
