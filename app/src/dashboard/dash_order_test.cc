/*
 * Unit tests for the dashboard's ordering helpers: the agent active rule, the agent order, the
 * IEEE total order, rank_and_cut's stable ranking and cut, and stable_insertion_sort under a plain
 * less-than with a NaN. The agent order runs as a table, with SCOPED_TRACE naming the failing
 * case.
 */
#include "dashboard/dash_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lumivore::dashboard {
namespace {

// The tests rely on this NaN sorting above every finite value in the total order.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DashOrder, AgentActiveRule) {
  EXPECT_FALSE(agent_is_active(0, 0, false));
  EXPECT_TRUE(agent_is_active(1, 0, false));
  EXPECT_TRUE(agent_is_active(0, 1, false));  // yesterday only
  EXPECT_TRUE(agent_is_active(0, 0, true));
}

TEST(DashOrder, AgentOrderTable) {
  struct Case {
    const char* name;
    std::vector<AgentKey> keys;
    std::vector<Agent> want;
  };
  // Each case gives keys in input order and the expected agents; ties keep their input order
  // because the sort is stable.
  const Case cases[] = {
      {"empty", {}, {}},
      {"larger today first", {{Agent::Claude, false, 5}, {Agent::Codex, false, 9}}, {Agent::Codex, Agent::Claude}},
      {"running before more tokens",
       {{Agent::Claude, false, 900}, {Agent::Codex, true, 1}},
       {Agent::Codex, Agent::Claude}},
      {"two running by sums",
       {{Agent::Claude, true, 1}, {Agent::Codex, true, 2}, {Agent::Cursor, false, 100}},
       {Agent::Codex, Agent::Claude, Agent::Cursor}},
      {"equal sums keep order", {{Agent::Codex, false, 0}, {Agent::Grok, false, 0}}, {Agent::Codex, Agent::Grok}},
      {"yesterday-only agents last, in order",
       {{Agent::Claude, false, 0}, {Agent::Codex, false, 0}, {Agent::Kimi, false, 3}},
       {Agent::Kimi, Agent::Claude, Agent::Codex}},
      {"-0 below +0", {{Agent::Claude, false, -0.0}, {Agent::Codex, false, 0.0}}, {Agent::Codex, Agent::Claude}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(order_agents(c.keys), c.want);
  }
}

TEST(DashOrder, TotalOrder) {
  EXPECT_TRUE(total_order_less(-0.0, 0.0));
  EXPECT_FALSE(total_order_less(0.0, -0.0));
  // A NaN ranks above even the largest finite values.
  EXPECT_TRUE(total_order_less(1e300, kNaN));
  EXPECT_TRUE(total_order_less(-1, 1));
  EXPECT_TRUE(total_order_less(-2, -1));
}

struct Row {
  double value;
  std::string tag;
  friend bool operator==(const Row&, const Row&) = default;
};

TEST(DashOrder, RankAndCutKeepsEqualsInOrder) {
  // The two 9s stay b then c, and the cut to 6 drops the smallest row, 1.
  std::vector<Row> rows{{5, "a"}, {9, "b"}, {9, "c"}, {1, "d"}, {7, "e"}, {3, "f"}, {2, "g"}};
  rank_and_cut(rows, [](const Row& r) { return r.value; }, 6);
  EXPECT_EQ(rows, (std::vector<Row>{{9, "b"}, {9, "c"}, {7, "e"}, {5, "a"}, {3, "f"}, {2, "g"}}));
  // With fewer rows than keep, the rows are only sorted and nothing is cut.
  std::vector<Row> few{{1, "a"}, {2, "b"}};
  rank_and_cut(few, [](const Row& r) { return r.value; }, 6);
  EXPECT_EQ(few, (std::vector<Row>{{2, "b"}, {1, "a"}}));
}

TEST(DashOrder, PlainLessThanLeavesANaNInPlace) {
  // The quota chart's end labels: smaller y first, a NaN stays put and
  // nothing after it moves ahead of it.
  std::vector<Row> labels{{0.5, "a"}, {kNaN, "n"}, {0.1, "b"}, {0.3, "c"}};
  // Traced: NaN at index 1 is not less than 0.5, so it stays put. 0.1 and 0.3 are not less than
  // the NaN or anything before them, so they stop after it, giving a, n, b, c.
  stable_insertion_sort(labels, [](const Row& x, const Row& y) { return x.value < y.value; });
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0].tag, "a");
  EXPECT_EQ(labels[1].tag, "n");
  EXPECT_EQ(labels[2].tag, "b");
  EXPECT_EQ(labels[3].tag, "c");
  std::vector<Row> equal{{0.2, "x"}, {0.2, "y"}, {0.1, "z"}};
  // z moves ahead of both 0.2 rows, which keep x before y.
  stable_insertion_sort(equal, [](const Row& x, const Row& y) { return x.value < y.value; });
  EXPECT_EQ(equal, (std::vector<Row>{{0.1, "z"}, {0.2, "x"}, {0.2, "y"}}));
}

}  // namespace
}  // namespace lumivore::dashboard
