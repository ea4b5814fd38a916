/*
 * Tests the week loader and the report helpers on one fixture index. The fixture has sessions on a
 * Monday through Thursday and calls in the week before. It also has a scratch-directory session
 * and an internal session that must not count, plus a call whose agent key is made unknown after
 * writing. Each test loads a calendar week or a seven-day window and checks days, totals, agents,
 * models, projects, audit and stored reports against figures worked out from that fixture.
 */
#include "analysis/week.h"

#include <gtest/gtest.h>

#include "testing/analysis_fixture.h"
#include "testing/sql_rows.h"

namespace lumivore_core::analysis {
namespace {

using model::Agent;
using model::MsgKind;
using testing::at;
using testing::date;

// Prices per million tokens: claude-haiku-4-5 input 1, output 5; gpt-5.5
// input 5.
class WeekTest : public testing::AnalysisIndex {
 protected:
  // A Monday through Thursday of one week and the Wednesday before; other days are written inline.
  const Date kMon = date(2024, 1, 8), kTue = date(2024, 1, 9), kWed = date(2024, 1, 10), kThu = date(2024, 1, 11);
  const Date kLastWed = date(2024, 1, 3);

  void SetUp() override {
    const auto a = session(Agent::Claude, "claude:a", "/w/alpha", "Alpha work");
    msg(a, MsgKind::User, at(kMon, 10));
    msg(a, MsgKind::User, at(kMon, 10, 30));  // one run of 30 + 5 minutes
    msg(a, MsgKind::User, at(kWed, 9));
    use(a, at(kMon, 10), "claude-haiku-4-5", {.input = 1'000'000});   // 1.00
    use(a, at(kMon, 10, 30), "claude-haiku-4-5", {.output = 100'000});  // 0.50
    use(a, at(kWed, 9), "claude-haiku-4-5", {.input = 500'000});       // 0.50
    const auto b = session(Agent::Codex, "codex:b", "/w/beta", "Beta");
    msg(b, MsgKind::User, at(kTue, 12));
    msg(b, MsgKind::User, at(kTue, 13));  // an hour later: two runs of 5
    use(b, at(kTue, 12), "gpt-5.5", {.input = 200'000}, "high");  // 1.00
    // Its 3,000,000-token call and its prompt appear in no expected figure: the loader leaves it
    // out as the program's own run.
    const auto ai = session(Agent::Claude, "claude:ai", scratch());
    msg(ai, MsgKind::User, at(kTue, 12, 10));
    use(ai, at(kTue, 12, 10), "claude-haiku-4-5", {.input = 3'000'000});
    // This internal session's prompt adds nothing, so Thursday expects 0 prompts.
    const auto internal = session(Agent::Claude, "claude:int", "/w/alpha", "", std::nullopt, model::SessionKind::Internal);
    msg(internal, MsgKind::User, at(kThu, 8));
    // Seven input tokens at 1 per million give Thursday's cost of 0.000007.
    const auto stray = session(Agent::Claude, "claude:stray", "/w/alpha");
    use(stray, at(kThu, 9), "claude-haiku-4-5", {.input = 7});
    // Last week's calls: 2,000,000 + 100,000 tokens and 2.00 + 0.50 cost make prev_tokens
    // 2,100,000 and prev_cost 2.5.
    const auto old = session(Agent::Claude, "claude:old", "/w/alpha");
    use(old, at(kLastWed, 9), "claude-haiku-4-5", {.input = 2'000'000});  // 2.00
    const auto gone = session(Agent::Codex, "codex:gone", "/w/gone");
    use(gone, at(kLastWed, 10), "gpt-5.5", {.input = 100'000});  // 0.50
    write();
    // A call of an agent this build does not know.
    ASSERT_TRUE(writer().conn().exec("UPDATE usage SET agent = 'zzz' WHERE session_key = 'claude:stray'"));
  }

  // One line per day: date, tokens, cost with std::to_string's six decimals, prompts and active
  // minutes.
  static std::string days(const Week& w) {
    std::string out;
    for (const WeekDay& d : w.days) {
      out += format_date(d.date) + " " + std::to_string(d.tokens) + " " + std::to_string(d.cost) + " " +
             std::to_string(d.prompts) + " " + std::to_string(d.active_minutes) + "\n";
    }
    return out;
  }
};

TEST_F(WeekTest, SundayLoadsTheWeekFromMonday) {
  auto w = load_week(db(), date(2024, 1, 14), true);
  ASSERT_TRUE(w) << w.error().to_string();
  EXPECT_EQ(w->start, kMon);
  // Monday has 1,000,000 input + 100,000 output at 1.00 + 0.50 and two prompts half an hour apart,
  // for 35 minutes. Tuesday has two prompts an hour apart, for 5 + 5.
  EXPECT_EQ(days(*w),
            "2024-01-08 1100000 1.500000 2 35\n"
            "2024-01-09 200000 1.000000 2 10\n"
            "2024-01-10 500000 0.500000 1 5\n"
            "2024-01-11 7 0.000007 0 0\n"
            "2024-01-12 0 0.000000 0 0\n"
            "2024-01-13 0 0.000000 0 0\n"
            "2024-01-14 0 0.000000 0 0\n");
  // 1,100,000 + 200,000 + 500,000 + 7 tokens; 2 + 2 + 1 prompts; 35 + 10 + 5 = 50 minutes.
  EXPECT_EQ(w->tokens, 1'800'007);
  EXPECT_NEAR(w->cost, 3.000007, 1e-9);
  EXPECT_EQ(w->prompts, 5);
  EXPECT_EQ(w->active_minutes, 50);
  EXPECT_EQ(w->prev_tokens, 2'100'000);
  EXPECT_DOUBLE_EQ(w->prev_cost, 2.5);

  ASSERT_EQ(w->agents.size(), 2u);  // the unknown agent's call is left out
  EXPECT_EQ(w->agents[0].agent, Agent::Claude);
  // The first session's 1,100,000 + 500,000; the rewritten call is in neither agent row.
  EXPECT_EQ(w->agents[0].tokens, 1'600'000);
  EXPECT_EQ(w->agents[1].agent, Agent::Codex);
  EXPECT_DOUBLE_EQ(w->agents[1].cost, 1.0);

  ASSERT_EQ(w->models.size(), 3u);
  EXPECT_EQ(w->models[0].model, "claude-haiku-4-5");
  EXPECT_EQ(w->models[1].effort, "high");

  std::string projects;
  for (const ProjectUsage& p : w->projects) {
    projects += p.label + " " + std::to_string(p.tokens) + " " + std::to_string(p.prev_tokens) + "\n";
  }
  // alpha sums the first session and the rewritten call, giving 1,600,007, against the old
  // session's 2,000,000 last week.
  EXPECT_EQ(projects, "alpha 1600007 2000000\nbeta 200000 0\n");  // gone had none this week

  // Two Monday calls and one each on Tuesday, Wednesday and Thursday.
  EXPECT_EQ(w->audit.calls, 5);
  ASSERT_FALSE(w->audit.sessions.empty());
  EXPECT_EQ(w->audit.sessions[0].key, "claude:a");
  EXPECT_EQ(w->audit.sessions[0].title, "Alpha work");
  EXPECT_EQ(w->audit.sessions[0].prompts, 0);  // a week has no day sessions
}

TEST_F(WeekTest, WithoutAuditAndOnAMonday) {
  auto w = load_week(db(), kMon, false);
  ASSERT_TRUE(w) << w.error().to_string();
  EXPECT_EQ(w->start, kMon);
  EXPECT_EQ(w->days.size(), 7u);
  EXPECT_EQ(w->audit.calls, 0);
  EXPECT_TRUE(w->audit.sessions.empty());
}

TEST_F(WeekTest, SevenDaysStartOnTheirFirstDayWhateverTheWeekday) {
  // Last Wednesday to this Tuesday: last week's calls count, this Wednesday's
  // do not, and "last week" is the seven days before.
  auto w = load_seven_days(db(), kLastWed, false);
  ASSERT_TRUE(w) << w.error().to_string();
  EXPECT_EQ(w->start, kLastWed);
  ASSERT_EQ(w->days.size(), 7u);
  EXPECT_EQ(w->days.front().date, kLastWed);
  EXPECT_EQ(w->days.back().date, kTue);
  // Last week's 2,100,000 plus Monday's 1,100,000 and Tuesday's 200,000; the four prompts are
  // Monday's and Tuesday's, and the seven days before hold no calls.
  EXPECT_EQ(w->tokens, 2'100'000 + 1'100'000 + 200'000);
  EXPECT_EQ(w->prompts, 4);
  EXPECT_EQ(w->prev_tokens, 0);

  auto store = AnalysisStore::open(data_dir() / "analyses.db");
  ASSERT_TRUE(store);
  // Reports stored for the day before the window, its first and last days, and the day after; only
  // the two inside come back, in day order.
  for (const Date d : {date(2024, 1, 2), kLastWed, kTue, kWed}) {
    ASSERT_TRUE(store->put({.id = day_id(d), .created_at = 1, .model = "", .input_tokens = 0, .output_tokens = 0,
                            .basis = 0, .content = format_date(d)}));
  }
  std::string reports;
  for (const auto& [d, text] : seven_day_reports(*store, kLastWed)) reports += text + " ";
  EXPECT_EQ(reports, "2024-01-03 2024-01-09 ");
}

TEST_F(WeekTest, QueryErrorEndsIt) {
  // Dropping the usage table makes the first query fail, and the returned error must name the
  // table.
  ASSERT_TRUE(writer().conn().exec("DROP TABLE usage"));
  auto w = load_week(db(), kMon, true);
  ASSERT_FALSE(w);
  EXPECT_NE(w.error().to_string().find("usage"), std::string::npos) << w.error().to_string();
}

TEST_F(WeekTest, WeekReportsMondayFirst) {
  auto store = AnalysisStore::open(data_dir() / "analyses.db");
  ASSERT_TRUE(store);
  // Two days inside the Thursday's week, plus the Sunday before and the Monday after, which must
  // not be returned.
  for (const auto& [d, text] : {std::pair{date(2024, 1, 12), "**周五：**完成"}, std::pair{kTue, "周二"},
                                std::pair{date(2024, 1, 15), "next week"}, std::pair{date(2024, 1, 7), "last week"}}) {
    ASSERT_TRUE(store->put({.id = day_id(d), .created_at = 1, .model = "", .input_tokens = 0, .output_tokens = 0,
                            .basis = 0, .content = text}));
  }
  // A week report stored under week_id is not a day report and must not appear among the days.
  ASSERT_TRUE(store->put({.id = week_id(kMon), .created_at = 1, .model = "", .input_tokens = 0, .output_tokens = 0,
                          .basis = 0, .content = "week"}));
  const auto reports = week_reports(*store, date(2024, 1, 11));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (std::pair<Date, std::string>{kTue, "周二"}));
  EXPECT_EQ(reports[1], (std::pair<Date, std::string>{date(2024, 1, 12), "**周五**：完成"}));

  // With the table gone every read fails, and each failed day is left out instead of failing the
  // call.
  ASSERT_TRUE(store->conn().exec("DROP TABLE analyses"));
  EXPECT_TRUE(week_reports(*store, kMon).empty());
}

}  // namespace
}  // namespace lumivore_core::analysis
