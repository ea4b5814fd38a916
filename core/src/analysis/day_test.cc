/*
 * Checks load_day against a small index built by the AnalysisIndex fixture. write_day lays out one
 * day whose sessions each test a rule: a sub-agent folded into its parent, a tool-only session, an
 * internal one, an orphan sub-agent and the program's own run in scratch(). The tests read back
 * sessions, counters, minutes, costs, audit and bill. Separate cases cover an unprompted run, an
 * empty day, edges of prompt runs and slots, the local time zone, and a failing query.
 */
#include "analysis/day.h"

#include <gtest/gtest.h>

#include "testing/analysis_fixture.h"

namespace lumivore_core::analysis {
namespace {

using model::Agent;
using model::MsgKind;
using testing::at;
using testing::date;

class DayTest : public testing::AnalysisIndex {
 protected:
  const Date kDay = date(2024, 1, 10);

  std::int64_t t(int hour, int minute = 0) const { return at(kDay, hour, minute); }

  // A failed load is reported and gives an empty Day.
  Day day(Date d) {
    auto r = load_day(db(), d);
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? std::move(r).value() : Day();
  }

  // Prices per million tokens: claude-haiku-4-5 input 1, cache read 0.1;
  // claude-opus-4-1 output 25; gpt-5.5 input 5.
  void write_day() {
    const auto p = session(Agent::Claude, "claude:p", "/w/alpha", "Parser");
    // Outside the day, so it is neither a prompt nor a time of this day.
    msg(p, MsgKind::User, at(date(2024, 1, 9), 23, 59));  // the day before
    msg(p, MsgKind::User, t(9));
    msg(p, MsgKind::Assistant, t(9, 5));
    msg(p, MsgKind::ToolCall, t(9, 6), "ls", "Bash");
    msg(p, MsgKind::ToolResult, t(9, 7), "denied", std::nullopt, true);
    msg(p, MsgKind::Meta, t(9, 8), "[Request interrupted by user]");
    msg(p, MsgKind::Meta, t(9, 20), "summary", "compact");
    msg(p, MsgKind::User, t(9, 30));
    use(p, t(9), "claude-haiku-4-5", {.input = 1'000'000});  // 1.00
    // Its root is claude:p, so its messages and cost join that session's.
    const auto a = session(Agent::Claude, "claude:p/agent-a", "/w/alpha", "", "claude:p");
    msg(a, MsgKind::User, t(8, 50));
    msg(a, MsgKind::Assistant, t(8, 55));
    use(a, t(8, 50), "claude-haiku-4-5", {.input = 500'000, .cache_read = 1'000'000});  // 0.60
    const auto q = session(Agent::Codex, "codex:q", "/w/beta", "Flaky");
    msg(q, MsgKind::User, t(9, 14));
    msg(q, MsgKind::Assistant, t(9, 16));
    msg(q, MsgKind::Meta, t(9, 17), "", "interrupt");
    msg(q, MsgKind::Meta, t(9, 18), "<turn_aborted>");
    use(q, t(9, 14), "gpt-5.5", {.input = 200'000}, "high");  // 1.00
    const auto tools = session(Agent::Codex, "codex:tools", "/w/beta");
    msg(tools, MsgKind::ToolCall, t(12), "make", "Bash");
    msg(tools, MsgKind::ToolResult, t(12, 1));
    const auto g = session(Agent::Grok, "grok:x", "");
    msg(g, MsgKind::User, t(15));
    const auto in = session(Agent::Claude, "claude:int", "/w/alpha", "Internal", std::nullopt,
                            model::SessionKind::Internal);
    msg(in, MsgKind::User, t(10));
    msg(in, MsgKind::Meta, t(10, 1), "[Request interrupted by user]");
    use(in, t(10), "claude-opus-4-1", {.output = 10'000});  // 0.25: internal usage counts
    // Its parent claude:gone is never indexed, so its message appears in no session or counter of
    // the day.
    const auto orphan = session(Agent::Claude, "claude:gone/agent-x", "/w/alpha", "", "claude:gone");
    msg(orphan, MsgKind::User, t(11));
    // In scratch(), the program's own run: its 3.00 and its 13:00 prompt appear in no total.
    const auto ai = session(Agent::Claude, "claude:ai", scratch());
    msg(ai, MsgKind::User, t(13));
    use(ai, t(13), "claude-haiku-4-5", {.input = 3'000'000});
    write();
  }
};

TEST_F(DayTest, SessionsCountersAndCosts) {
  write_day();
  const Day d = day(kDay);
  EXPECT_EQ(d.date, "2024-01-10");
  // The listed sessions are claude:p, codex:q and grok:x. The tool-only session has no prompt or
  // reply, and the internal, orphan and own-run sessions are left out.
  ASSERT_EQ(d.sessions.size(), 3u);
  EXPECT_EQ(d.session_count, 3);
  // The sub-agent's messages make the parent's first message 08:50.
  EXPECT_EQ(d.sessions[0].session.key, "claude:p");
  EXPECT_EQ(d.sessions[0].first, t(8, 50));
  EXPECT_EQ(d.sessions[0].last, t(9, 30));
  // Seven of the parent's messages on the day plus the sub-agent's two.
  EXPECT_EQ(d.sessions[0].msgs.size(), 9u);
  EXPECT_EQ(d.sessions[0].prompts, 2);  // the sub-agent's task is not the user's
  EXPECT_EQ(d.sessions[0].tools, 1);
  EXPECT_EQ(d.sessions[0].failures, 1);
  EXPECT_EQ(d.sessions[1].session.key, "codex:q");
  EXPECT_EQ(d.sessions[2].session.key, "grok:x");

  EXPECT_EQ(d.first, t(8, 50));
  EXPECT_EQ(d.last, t(15));
  EXPECT_EQ(d.prompts, 4);
  EXPECT_EQ(d.hours[8], 0u);
  // claude:p's 09:00 and 09:30, and codex:q's 09:14.
  EXPECT_EQ(d.hours[9], 3u);
  EXPECT_EQ(d.hours[15], 1u);
  EXPECT_EQ(d.hours[13], 0u);  // the own AI run
  EXPECT_EQ(d.interruptions, 3);  // both prefixes and the "interrupt" record
  EXPECT_EQ(d.compactions, 1);
  EXPECT_EQ(d.tool_calls, 2);  // the tool-only session counts, unlisted
  EXPECT_EQ(d.tool_failures, 1);
  // 08:50 to 09:30 (40 + 1), 12:00 to 12:01 (1 + 1), 15:00 (0 + 1).
  EXPECT_EQ(d.agent_minutes, 44);
  // Prompts 09:00, 09:14, 09:30 (30 + 5) and 15:00 (0 + 5).
  EXPECT_EQ(d.active_minutes, 40);
  EXPECT_EQ(d.long_runs, 1);
  EXPECT_EQ(d.longest_run, 35);
  // The 09:00–09:15 slot holds claude:p and codex:q. The sub-agent's 08:50 messages count as
  // claude:p, in an earlier slot.
  EXPECT_EQ(d.peak_parallel, 2);

  // Claude is 1.00 + 0.60 + 0.25 internal = 1.85; Codex is 200,000 × 5 per million = 1.00.
  EXPECT_EQ(d.by_agent, (std::vector<LabelCost>{{"Claude Code", 1.85}, {"Codex", 1.0}}));
  EXPECT_EQ(d.by_project, (std::vector<LabelCost>{{"alpha", 1.85}, {"beta", 1.0}}));
  EXPECT_DOUBLE_EQ(d.cost, 2.85);
  // Tokens are 1M + 1.5M + 10,000 + 200,000; fresh leaves out the 1M cache read.
  EXPECT_EQ(d.tokens, 2'710'000);
  EXPECT_EQ(d.fresh, 1'710'000);
  EXPECT_EQ(d.cache_read, 1'000'000);

  EXPECT_EQ(d.audit.calls, 4);
  ASSERT_EQ(d.audit.sessions.size(), 3u);
  EXPECT_EQ(d.audit.sessions[0].key, "claude:p");
  EXPECT_EQ(d.audit.sessions[0].prompts, 2);
  EXPECT_EQ(d.audit.sessions[0].compactions, 1);
  EXPECT_EQ(d.audit.sessions[2].title, "Internal");
  // Calls over 150,000 are claude:p's 1M, the sub-agent's 1.5M and codex:q's 200,000. The parent
  // with its sub-agent holds 1.60 of 2.85, which is 56%.
  EXPECT_EQ(d.audit.findings, (std::vector<std::string>{"75% 的调用上下文超过 15 万（3 / 4 次）",
                                                        "成本集中：「Parser」一个会话占当天 56%"}));
  ASSERT_EQ(d.bill.agents.size(), 2u);
  EXPECT_DOUBLE_EQ(d.bill.cost, 2.85);
}

// The task a session gives its sub-agent is not the user's: a run that
// nobody prompted is flagged although it started a sub-agent.
TEST_F(DayTest, AnUnattendedRunThatStartsSubAgentsIsFlagged) {
  const auto run = session(Agent::Claude, "claude:run", "/w/alpha", "Nightly");
  msg(run, MsgKind::Assistant, t(2));
  use(run, t(2), "claude-opus-4-1", {.output = 100'000});  // 2.50
  const auto helper = session(Agent::Claude, "claude:run/agent-h", "/w/alpha", "", "claude:run");
  msg(helper, MsgKind::User, t(2, 5), "explore the repository");
  msg(helper, MsgKind::Assistant, t(2, 6));
  use(helper, t(2, 5), "claude-opus-4-1", {.output = 100'000});  // 2.50
  write();
  const Day d = day(kDay);
  ASSERT_EQ(d.sessions.size(), 1u);
  EXPECT_EQ(d.sessions[0].prompts, 0);
  EXPECT_EQ(d.prompts, 0);
  EXPECT_EQ(d.active_minutes, 0);
  ASSERT_EQ(d.audit.sessions.size(), 1u);
  // No cache reads, no prompt, and the sub-agent's 2.50 of the 5.00 total.
  EXPECT_EQ(d.audit.sessions[0].flags,
            (std::vector<std::string>{"缓存命中 0%", "无人提问的自动运行", "子代理占 50%"}));
}

TEST_F(DayTest, EmptyDay) {
  write_day();
  // A day with no messages or usage leaves every counter at zero and first and last unset.
  const Day d = day(date(2024, 1, 20));
  EXPECT_EQ(d.date, "2024-01-20");
  EXPECT_FALSE(d.first);
  EXPECT_FALSE(d.last);
  EXPECT_TRUE(d.sessions.empty());
  EXPECT_EQ(d.prompts + d.active_minutes + d.agent_minutes + d.peak_parallel + d.tokens, 0);
  EXPECT_TRUE(d.by_agent.empty());
  EXPECT_EQ(d.audit.calls, 0);
  EXPECT_TRUE(d.bill.agents.empty());
}

TEST_F(DayTest, PromptRunsAndSlots) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> first, second;  // prompt times of two sessions
    std::int64_t active, long_runs, peak;
  };
  const std::int64_t base = t(10);
  // A gap of exactly 30 minutes joins the prompts, and one millisecond more splits them into two
  // runs of 5. The last two cases rely on t(10) falling on a slot boundary, so 10:14 and 10:15 are
  // in different slots.
  const Case cases[] = {
      {"30 minutes apart: one run", {base, base + 1800000}, {}, 35, 1, 1},
      {"a millisecond more: two", {base, base + 1800001}, {}, 10, 0, 1},
      {"a lone prompt", {base}, {}, 5, 0, 1},
      {"14 minutes apart in one slot", {base}, {base + 14 * 60000}, 19, 0, 2},
      {"1 minute apart across a slot boundary", {base + 14 * 60000}, {base + 15 * 60000}, 6, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty tables.
    ASSERT_TRUE(writer().conn().exec("DELETE FROM messages; DELETE FROM sessions"));
    const auto x = session(Agent::Claude, "claude:x", "/w");
    for (const std::int64_t ts : c.first) msg(x, MsgKind::User, ts);
    const auto y = session(Agent::Claude, "claude:y", "/w");
    for (const std::int64_t ts : c.second) msg(y, MsgKind::User, ts);
    write();
    const Day d = day(kDay);
    EXPECT_EQ(d.active_minutes, c.active);
    EXPECT_EQ(d.long_runs, c.long_runs);
    EXPECT_EQ(d.peak_parallel, c.peak);
  }
}

TEST_F(DayTest, LocalDayOfTheZone) {
  // At UTC+8 the two 16:30 prompts fall at 00:30 on the 10th and on the 11th. tzset makes the new
  // TZ take effect.
  env_->set("TZ", "Asia/Shanghai");
  ::tzset();
  const auto s = session(Agent::Claude, "claude:s", "/w");
  msg(s, MsgKind::User, at(date(2024, 1, 9), 16, 30));  // 00:30 on the 10th in Shanghai
  msg(s, MsgKind::User, at(date(2024, 1, 10), 16, 30));  // the 11th
  write();
  const Day d = day(kDay);
  EXPECT_EQ(d.prompts, 1);
  EXPECT_EQ(d.hours[0], 1u);
}

TEST_F(DayTest, QueryErrorEndsIt) {
  write_day();
  // Dropping the usage table lets message gathering succeed and makes the usage query fail, and
  // load_day returns that error.
  ASSERT_TRUE(writer().conn().exec("DROP TABLE usage"));
  auto r = load_day(db(), kDay);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().to_string().find("usage"), std::string::npos) << r.error().to_string();
}

}  // namespace
}  // namespace lumivore_core::analysis
