/*
 * Tests load_bill on an analysis fixture index that holds sessions with usage at given hours and
 * Codex quota samples. A Claude quota history file in the data directory supplies Claude's
 * readings. render() prints the day totals, then one line per agent with its quota and its
 * model/effort list. Each test can then compare a whole bill as one string.
 */
#include "analysis/bill.h"

#include <gtest/gtest.h>

#include "testing/analysis_fixture.h"

namespace lumivore_core::analysis {
namespace {

using model::Agent;
using testing::at;
using testing::date;

// Prices per million tokens: claude-haiku-4-5 input 1, claude-sonnet-4-5
// input 3, gpt-5.5 input 5.
class BillTest : public testing::AnalysisIndex {
 protected:
  const Date kDay = date(2024, 1, 10);

  // Writes the Claude quota history that the bill reads.
  void claude_history(const std::string& lines) {
    lumivore_core::testing::write_file(data_dir() / "claude-quota.jsonl", lines);
  }

  // One history line: a weekly usage level taken at ts.
  static std::string reading(std::int64_t ts, double used) {
    return "{\"ts\":" + std::to_string(ts) + ",\"plan\":\"max\",\"week\":{\"used\":" + std::to_string(used) +
           ",\"resets_at\":1705000000}}\n";
  }

  DayBill bill(Date d) {
    auto b = load_bill(db(), d);
    EXPECT_TRUE(b) << b.error().to_string();
    return b ? std::move(b).value() : DayBill();
  }

  static std::string render(const DayBill& b) {
    std::string out = std::to_string(b.tokens) + " " + std::to_string(b.cost) + " " + std::to_string(b.calls) + "\n";
    for (const AgentBill& a : b.agents) {
      out += std::string(a.agent.id()) + " " + std::to_string(a.tokens) + " " + std::to_string(a.cost) + " " +
             std::to_string(a.calls) + " quota=" + (a.quota_spent ? std::to_string(*a.quota_spent) : "-") + ":";
      for (const index::ModelEffort& m : a.models) out += " " + m.model + "/" + m.effort;
      out += "\n";
    }
    return out;
  }
};

TEST_F(BillTest, AgentsAndModelsDearestFirstWithTheirQuota) {
  const auto c = session(Agent::Claude, "claude:c", "/w/a");
  use(c, at(kDay, 9), "claude-haiku-4-5", {.input = 2'000'000});   // 2.00, the larger token total
  use(c, at(kDay, 10), "claude-sonnet-4-5", {.input = 1'000'000});  // 3.00
  const auto x = session(Agent::Codex, "codex:x", "/w/b");
  use(x, at(kDay, 11), "gpt-5.5", {.input = 1'000'000}, "high");  // 5.00
  use(x, at(kDay, 12), "gpt-5.5", {.input = 200'000}, "low");      // 1.00
  // The level in force at the start, then two rises during the day; a rise
  // on the next day does not count.
  codex_reading(x, at(kDay, 0) - 3 * 86400000LL, 10, 1705000000);
  codex_reading(x, at(kDay, 11), 14, 1705000000);
  codex_reading(x, at(kDay, 23, 59), 15.5, 1705000000);
  codex_reading(x, at(date(2024, 1, 11), 1), 30, 1705000000);
  const auto g = session(Agent::Grok, "grok:g", "/w/b");
  use(g, at(kDay, 13), "grok-4", {.input = 10});
  // A session under the scratch directory is the program's own run, so its 9M tokens are absent
  // from the expected totals.
  const auto ai = session(Agent::Claude, "claude:ai", scratch());
  use(ai, at(kDay, 14), "claude-haiku-4-5", {.input = 9'000'000});
  write();
  // Claude's readings 20 then 22.5 within the day give 2.5; the next day's 40 is after the end and
  // dropped.
  claude_history(reading(at(kDay, 8), 20) + reading(at(kDay, 12), 22.5) + reading(at(date(2024, 1, 11), 8), 40));

  // Totals are 2M + 1M + 1.2M + 10 tokens, $2 + $3 + $5 + $1 = $11, and five calls. Codex's $6
  // leads Claude's $5, and Codex spent 15.5 - 10 = 5.5. Grok has a cost of 0 and no quota source.
  EXPECT_EQ(render(bill(kDay)),
            "4200010 11.000000 5\n"
            "codex 1200000 6.000000 2 quota=5.500000: gpt-5.5/high gpt-5.5/low\n"
            "claude 3000000 5.000000 2 quota=2.500000: claude-sonnet-4-5/ claude-haiku-4-5/\n"
            "grok 10 0.000000 1 quota=-: grok-4/\n");
}

TEST_F(BillTest, QuotaNeedsAReadingBeforeTheDayEnds) {
  const auto x = session(Agent::Codex, "codex:x", "/w/b");
  use(x, at(kDay, 11), "gpt-5.5", {.input = 1});
  codex_reading(x, at(date(2024, 1, 11), 1), 30, 1705000000);
  const auto y = session(Agent::Codex, "codex:y", "/w/b");
  use(y, at(date(2024, 1, 12), 11), "gpt-5.5", {.input = 1});
  codex_reading(y, at(date(2024, 1, 11), 23), 31, 1705000000);
  const auto c = session(Agent::Claude, "claude:c", "/w/a");
  use(c, at(kDay, 9), "claude-haiku-4-5", {.input = 1});
  write();
  // The unparseable line is expected to be skipped. On Jan 10 both Codex readings fall after the
  // end, so its quota is unknown. On Jan 12 the latest reading, 31, is from before the start with
  // none during the day, so the spend is 0.
  claude_history("not json\n" + reading(at(kDay, 0) - 1, 20));

  // Codex's only reading comes after the day; Claude's lone reading before
  // the start leaves 0 spent.
  EXPECT_EQ(render(bill(kDay)),
            "2 0.000006 2\ncodex 1 0.000005 1 quota=-: gpt-5.5/\nclaude 1 0.000001 1 quota=0.000000: "
            "claude-haiku-4-5/\n");
  // A reading before the start and none during the day: 0.
  EXPECT_EQ(render(bill(date(2024, 1, 12))), "1 0.000005 1\ncodex 1 0.000005 1 quota=0.000000: gpt-5.5/\n");
}

// Each model here costs 0, so the stable sort leaves them in query order, shown by this output as
// b, c, a.
TEST_F(BillTest, EqualCostsKeepTheQueryOrder) {
  const auto c = session(Agent::Claude, "claude:c", "/w/a");
  use(c, at(kDay, 9), "mystery-a", {.input = 10});
  use(c, at(kDay, 10), "mystery-b", {.input = 30});
  use(c, at(kDay, 11), "mystery-c", {.input = 20});
  write();
  EXPECT_EQ(render(bill(kDay)), "60 0.000000 3\nclaude 60 0.000000 3 quota=-: mystery-b/ mystery-c/ mystery-a/\n");
}

TEST_F(BillTest, DayWithoutUsageAndErrors) {
  const auto c = session(Agent::Claude, "claude:c", "/w/a");
  use(c, at(kDay, 9), "claude-haiku-4-5", {.input = 1});
  write();
  // A day with no usage yields an empty bill, not an error.
  EXPECT_EQ(render(bill(date(2024, 1, 11))), "0 0.000000 0\n");

  // Dropping quota_samples makes the second query fail, and load_bill passes that error back.
  ASSERT_TRUE(writer().conn().exec("DROP TABLE quota_samples"));
  auto b = load_bill(db(), kDay);
  ASSERT_FALSE(b);
  EXPECT_NE(b.error().to_string().find("quota_samples"), std::string::npos) << b.error().to_string();
}

}  // namespace
}  // namespace lumivore_core::analysis
