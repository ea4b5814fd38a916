/*
 * Tests the index Reader's usage queries against the fixture index: totals grouped by each
 * dimension, how they agree with per-call pricing and with SQLite's local dates, one pass over
 * several dimensions, leaving out own runs, folding sub-agents into their sessions, call listings,
 * token buckets and their errors, switched-off agents, cost points, recent calls, live sessions,
 * last use and quota. Most tests render results as text through money, groups, calls and series
 * and compare it with fixed expected strings. Those strings follow from the fixture's calls, so
 * they cross-check each other: for example the per-agent call counts and costs add up to the Total
 * row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "index/reader.h"
#include "testing/result_value.h"
#include "testing/test_index.h"
#include "model/pricing.h"
#include "testing/index_fixture.h"
#include "base/ai_scratch.h"

namespace lumivore_core::index {
namespace {

using model::Agent;
using testing::at;
using testing::kDay1;
using testing::minutes_of;

using lumivore_core::testing::value;

// Two decimals are enough to compare costs without depending on floating-point noise; snprintf
// cuts its output to the buffer instead of writing past it.
std::string money(double cost) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", cost);
  return buf;
}

class UsageQueriesTest : public testing::IndexFixture {
 protected:
  // Undoes whatever set_agents_off the test called, so no agent stays switched off for the next
  // test.
  void TearDown() override { set_agents_off({}); }

  // Groups as "key|calls|cost", the scratch directory written <scratch>.
  std::string groups(const std::vector<UsageTotal>& rows) {
    std::string out;
    // The scratch key is replaced so the expected text does not have to contain scratch()'s path.
    for (const UsageTotal& t : rows) {
      out += (t.key == scratch() ? std::string("<scratch>") : t.key) + "|" + std::to_string(t.calls) + "|" +
             money(t.cost) + "\n";
    }
    return out;
  }
};

// One line per call: the parent is "-" when absent, and the time is in minutes via minutes_of, so
// the expected strings can say 150 instead of a millisecond timestamp.
std::string calls(const std::vector<UsageCall>& rows) {
  std::string out;
  for (const UsageCall& c : rows) {
    out += c.session_key + "|" + c.parent_key.value_or("-") + "|" + std::to_string(minutes_of(c.ts)) + "|" + c.model +
           "|" + std::to_string(c.input) + "|" + std::to_string(c.output) + "|" + std::to_string(c.cache_writes) +
           "|" + std::to_string(c.cache_reads) + "|" + money(c.cost) + "|" + std::to_string(c.reasoning) + "\n";
  }
  return out;
}

// The first day only: x:q3 on the second day is out of range.
constexpr std::int64_t kFrom = kDay1;
// Ranges are half-open, so [kFrom, kTo) covers exactly the first day.
constexpr std::int64_t kTo = kDay1 + testing::kDay;

// Each dimension's groups come most costly first. The Total row (11 calls, 22.30) equals the sum
// of the Agent rows: 7+3+1 calls and 12.80+9.50+0.00. Only the Day case reaches into the second
// day, which adds one call costing 10.00.
TEST_F(UsageQueriesTest, UsageByEveryDimensionMostExpensiveFirst) {
  struct Case {
    UsageDim dim;
    std::int64_t to;
    const char* rows;
  };
  const Case cases[] = {
      {UsageDim::Total, kTo, "all|11|22.30\n"},
      {UsageDim::Agent, kTo, "claude|7|12.80\ncodex|3|9.50\ncursor|1|0.00\n"},
      {UsageDim::Model, kTo,
       "gpt-5.5|3|9.50\nclaude-haiku-4-5|5|6.70\nclaude-sonnet-4-5|1|5.85\nclaude-opus-4-1|1|0.25\n"
       "mystery-model|1|0.00\n"},
      // claude:shown has no project and codex:lost no session.
      {UsageDim::Project, kTo, "/w/alpha|6|9.40\n/w/beta|2|9.00\n<scratch>|1|3.00\n(unknown)|2|0.90\n"},
      {UsageDim::Day, kTo + testing::kDay, "2024-01-01|11|22.30\n2024-01-02|1|10.00\n"},
      {UsageDim::Session, kTo,
       "codex:q|2|9.00\nclaude:p|2|7.05\nclaude:ai|1|3.00\nclaude:p/agent-a|1|2.00\ncodex:lost|1|0.50\n"
       "claude:shown|1|0.40\nclaude:int|1|0.25\nclaude:gone/agent-x|1|0.10\ncursor:r|1|0.00\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groups(value(db().usage_by(c.dim, kFrom, c.to))), c.rows) << static_cast<int>(c.dim);
    // A range with no calls gives no groups at all, not a Total row of zeros.
    EXPECT_EQ(groups(value(db().usage_by(c.dim, kTo + 2 * testing::kDay, kTo + 3 * testing::kDay))), "");
  }
}

// The totals price each call on its own; the query prices sums per model.
// Both must agree for every dimension, for a range that holds every row
// (read by a table scan) and for ranges that do not (read through the
// time index), also while a switched-off agent hides its rows.
TEST_F(UsageQueriesTest, UsageByAgreesWithPricingEachCall) {
  // The reference in SQLite groups by the dimension's key expression and sums cost_sql per row, so
  // every call is priced on its own. The LEFT JOIN keeps calls without a session, which then fall
  // under '(unknown)'.
  const auto per_call = [](sqlite::Connection& c, std::string_view key, std::int64_t from, std::int64_t to) {
    auto stmt = c.prepare("SELECT " + std::string(key) + ", count(*), sum(u.input), sum(u.output), " +
                          "sum(u.cache_write_5m + u.cache_write_1h), sum(u.cache_read), sum(u.reasoning), sum(" +
                          pricing::cost_sql("u.") +
                          ") FROM usage u LEFT JOIN sessions s ON s.key = u.session_key "
                          "WHERE u.ts >= ?1 AND u.ts < ?2 GROUP BY 1");
    EXPECT_TRUE(stmt) << stmt.error().to_string();
    stmt->bind(1, from).bind(2, to);
    std::map<std::string, std::string> out;
    while (*stmt->step()) {
      std::string line;
      // Columns 1 to 6 are the count and the five token sums, in the same order that got builds
      // from UsageTotal below.
      for (int col = 1; col < 7; ++col) line += std::to_string(stmt->i64(col)) + "|";
      // The cost is scaled by 1000 before rounding, so the two sides must agree to a thousandth of
      // a cent, not just a cent. A NULL key becomes "".
      out[stmt->opt_text(0).value_or("")] = line + money(stmt->f64(7) * 1000);
    }
    return out;
  };
  // Each expression has to key a row exactly as grouped_usage does. For Project, a NULL or empty
  // project_path both become "(unknown)".
  const std::pair<UsageDim, std::string_view> dims[] = {
      {UsageDim::Total, "'all'"},
      {UsageDim::Agent, "u.agent"},
      {UsageDim::Model, "u.model"},
      {UsageDim::Project, "coalesce(nullif(s.project_path, ''), '(unknown)')"},
      {UsageDim::Day, "date(u.ts / 1000, 'unixepoch', 'localtime')"},
      {UsageDim::Session, "u.session_key"},
  };
  // All of int64 holds every row, the first day and [at(2), at(5)) hold only some, and the
  // one-millisecond range holds only calls at exactly at(24).
  const std::pair<std::int64_t, std::int64_t> ranges[] = {
      {0, std::numeric_limits<std::int64_t>::max()}, {kFrom, kTo}, {at(2), at(5)}, {at(24), at(24) + 1}};
  auto ro = Reader::open(index_path());
  ASSERT_TRUE(ro) << ro.error().to_string();
  // The connection is taken only after set_agents_off, and per_call reads `usage` through this
  // same reader, so the reference sees codex's rows hidden too.
  for (const bool codex_off : {false, true}) {
    set_agents_off(codex_off ? std::vector<std::string>{"codex"} : std::vector<std::string>{});
    auto conn = ro->conn();
    ASSERT_TRUE(conn) << conn.error().to_string();
    for (const auto& [dim, key] : dims) {
      for (const auto& [from, to] : ranges) {
        std::map<std::string, std::string> got;
        for (const UsageTotal& t : value(ro->usage_by(dim, from, to))) {
          got[t.key] = std::to_string(t.calls) + "|" + std::to_string(t.input) + "|" + std::to_string(t.output) +
                       "|" + std::to_string(t.cache_writes) + "|" + std::to_string(t.cache_reads) + "|" +
                       std::to_string(t.reasoning) + "|" + money(t.cost * 1000);
        }
        // Comparing maps also fails when a group exists on only one side, not only when a value
        // differs.
        EXPECT_EQ(got, per_call(**conn, key, from, to)) << key << " " << from << " " << to << " " << codex_off;
      }
    }
  }
}

// Days are summed outside SQLite; they must fall where SQLite's local date
// puts them, also in zones whose offsets are not whole hours.
TEST_F(UsageQueriesTest, UsageByDayAgreesWithSqliteLocalDates) {
  // POSIX TZ strings: UTC, offsets of 5:30, 3:30 and 12:45 (some with daylight-saving rules), a
  // whole-hour zone with DST, and a quoted zone name.
  const char* zones[] = {"UTC", "IST-5:30", "NST3:30NDT,M3.2.0,M11.1.0", "CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45",
                         "EST5EDT,M3.2.0,M11.1.0", "<-01>1"};
  auto ro = Reader::open(index_path());
  ASSERT_TRUE(ro) << ro.error().to_string();
  for (const char* zone : zones) {
    // ScopedEnv puts TZ back when each iteration ends. tzset makes the C library and SQLite's
    // 'localtime' re-read it before the connection is taken.
    testing::ScopedEnv env;
    env.set("TZ", zone);
    ::tzset();
    auto conn = ro->conn();
    ASSERT_TRUE(conn) << conn.error().to_string();
    // SQLite's own GROUP BY on the local date is the reference the in-program day grouping must
    // match.
    auto stmt = (*conn)->prepare("SELECT date(u.ts / 1000, 'unixepoch', 'localtime'), count(*), sum(" +
                                 pricing::cost_sql("u.") + ") FROM usage u GROUP BY 1 ORDER BY 1");
    ASSERT_TRUE(stmt) << stmt.error().to_string();
    std::string want;
    while (*stmt->step()) {
      want += stmt->text(0) + "|" + std::to_string(stmt->i64(1)) + "|" + money(stmt->f64(2)) + "\n";
    }
    auto rows = value(ro->usage_by(UsageDim::Day, 0, std::numeric_limits<std::int64_t>::max()));
    // usage_by returns the most costly day first, so the rows are sorted by date to line up with
    // the reference's ORDER BY 1.
    std::sort(rows.begin(), rows.end(), [](const UsageTotal& a, const UsageTotal& b) { return a.key < b.key; });
    EXPECT_EQ(groups(rows), want) << zone;
  }
  ::tzset();
}

// One pass for several dimensions gives each dimension's own totals, in
// their order, also with the own runs left out.
TEST_F(UsageQueriesTest, UsageByEachIsUsageByOfEveryDimension) {
  // Day appears twice and the order follows no enum order: each entry must still get its own
  // result at its own position.
  const UsageDim dims[] = {UsageDim::Day, UsageDim::Total, UsageDim::Project, UsageDim::Agent, UsageDim::Model,
                           UsageDim::Session, UsageDim::Day};
  // Checked both with the default scope and with the ai_scratch directories left out.
  for (const sql::Scope& scope : {sql::Scope{}, sql::Scope{ai_scratch::dirs}}) {
    const auto each = value(db().usage_by_each(dims, kFrom, kTo + testing::kDay, scope));
    ASSERT_EQ(each.size(), std::size(dims));
    for (std::size_t i = 0; i < each.size(); ++i) {
      EXPECT_EQ(groups(each[i]), groups(value(db().usage_by(dims[i], kFrom, kTo + testing::kDay, scope)))) << i;
    }
  }
  // No dimensions give an empty outer vector.
  EXPECT_TRUE(value(db().usage_by_each({}, kFrom, kTo)).empty());
}

TEST_F(UsageQueriesTest, UsageByTotalsEveryTokenColumn) {
  const auto rows = value(db().usage_by(UsageDim::Total, kFrom, kTo));
  ASSERT_EQ(rows.size(), 1u);
  const UsageTotal& t = rows[0];
  // These totals can be traced through the model rows below: input adds 6,500,000, 1,000,000,
  // 1,100,000, 200,000 and 500.
  EXPECT_EQ(t.input, 8'800'500);
  EXPECT_EQ(t.output, 210'000);
  EXPECT_EQ(t.cache_writes, 300'000);
  EXPECT_EQ(t.cache_reads, 2'000'000);
  EXPECT_EQ(t.reasoning, 50);
}

// Leaving out own runs drops claude:ai's single call worth 3.00, so claude goes from 7 calls and
// 12.80 to 6 calls and 9.80.
TEST_F(UsageQueriesTest, OwnAiRunsLeaveTheTotalsOnRequest) {
  const sql::Scope without_own_runs{ai_scratch::dirs};
  EXPECT_EQ(groups(value(db().usage_by(UsageDim::Agent, kFrom, kTo, without_own_runs))),
            "claude|6|9.80\ncodex|3|9.50\ncursor|1|0.00\n");
  const auto efforts = value(db().usage_by_model_effort(kFrom, kTo, without_own_runs));
  ASSERT_FALSE(efforts.empty());
  EXPECT_EQ(efforts[0].model, "claude-haiku-4-5");
  EXPECT_EQ(efforts[0].tokens, 3'600'000);  // without claude:ai's 3M
  // [at(7), at(8)) holds only claude:ai's call at minute 420, so without own runs nothing is left.
  EXPECT_EQ(calls(value(db().usage_calls_between(at(7), at(8), without_own_runs))), "");
}

TEST_F(UsageQueriesTest, UsageByModelAndEffortLargestFirst) {
  std::string out;
  for (const ModelEffort& e : value(db().usage_by_model_effort(kFrom, kTo))) {
    out += std::string(e.agent.id()) + "|" + e.model + "|" + e.effort + "|" + std::to_string(e.tokens) + "|" +
           std::to_string(e.calls) + "|" + money(e.cost) + "|" + std::to_string(e.input) + "|" +
           std::to_string(e.output) + "|" + std::to_string(e.cache_writes) + "|" + std::to_string(e.cache_reads) +
           "\n";
  }
  // Rows are ordered by tokens, which here add input, output, cache writes and cache reads but not
  // reasoning: sonnet gives 1,000,000 + 100,000 + 200,000 + 2,000,000 = 3,300,000. The same model
  // with a different effort gets a row of its own.
  EXPECT_EQ(out,
            "claude|claude-haiku-4-5||6600000|5|6.70|6500000|0|100000|0\n"
            "claude|claude-sonnet-4-5||3300000|1|5.85|1000000|100000|200000|2000000\n"
            "codex|gpt-5.5|high|1200000|2|8.50|1100000|100000|0|0\n"
            "codex|gpt-5.5||200000|1|1.00|200000|0|0|0\n"
            "claude|claude-opus-4-1||10000|1|0.25|0|10000|0|0\n"
            "cursor|mystery-model||500|1|0.00|500|0|0|0\n");
}

TEST_F(UsageQueriesTest, SessionUsageFoldsSubAgentsIntoTheirParent) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool fold;
    const char* usage;  // sorted "key|tokens|cost"
  };
  // session_usage is not limited to the first day: codex:q's 19.00 is its 9.00 on day one plus the
  // 10.00 on day two. Folding claude:p adds agent-a's 2,000,000 tokens and 2.00 to its own
  // 4,400,000 and 7.05.
  const Case cases[] = {
      {"own calls", {"claude:p", "codex:q"}, false, "claude:p|4400000|7.05 codex:q|3300000|19.00"},
      {"parent with its sub-agents", {"claude:p"}, true, "claude:p|6400000|9.05"},
      {"a sub-agent alone counts for its parent", {"claude:p/agent-a"}, true, "claude:p|2000000|2.00"},
      {"a sub-agent without folding", {"claude:p/agent-a"}, false, "claude:p/agent-a|2000000|2.00"},
      {"orphan under its missing parent", {"claude:gone/agent-x"}, true, "claude:gone|100000|0.10"},
      {"no calls", {"claude:empty", "claude:nope"}, true, ""},
      {"no keys", {}, true, ""},
  };
  for (const Case& c : cases) {
    const auto usage = value(db().session_usage(c.keys, c.fold));
    // The result is copied into a std::map so the rendered keys come out sorted.
    std::map<std::string, SessionUsage> sorted(usage.begin(), usage.end());
    std::string out;
    for (const auto& [key, u] : sorted) {
      out += (out.empty() ? "" : " ") + key + "|" + std::to_string(u.tokens) + "|" + money(u.cost);
    }
    EXPECT_EQ(out, c.usage) << c.name;
  }
  const std::vector<std::string> keys = {"claude:p", "cursor:r"};
  // claude:p's 9.05 equals its folded total above.
  const auto costs = value(db().session_costs(keys));
  EXPECT_EQ(costs.size(), 2u);
  EXPECT_EQ(money(costs.at("claude:p")), "9.05");
  EXPECT_EQ(money(costs.at("cursor:r")), "0.00");
}

TEST_F(UsageQueriesTest, CallsOfASessionAndOfATimeRange) {
  EXPECT_EQ(calls(value(db().session_calls("claude:p"))),
            "claude:p|-|60|claude-sonnet-4-5|1000000|100000|200000|2000000|5.85|0\n"
            "claude:p|-|180|claude-haiku-4-5|1000000|0|100000|0|1.20|0\n");
  // A sub-agent's own calls carry no parent here.
  EXPECT_EQ(calls(value(db().session_calls("claude:p/agent-a"))),
            "claude:p/agent-a|-|150|claude-haiku-4-5|2000000|0|0|0|2.00|0\n");
  // Calls are listed by time. Here a sub-agent's call carries claude:p as its parent, and the call
  // at minute 300, i.e. at(5), is left out because the range's end is exclusive.
  EXPECT_EQ(calls(value(db().usage_calls_between(at(2), at(5)))),
            "claude:p/agent-a|claude:p|150|claude-haiku-4-5|2000000|0|0|0|2.00|0\n"
            "claude:int|-|170|claude-opus-4-1|0|10000|0|0|0.25|0\n"
            "claude:p|-|180|claude-haiku-4-5|1000000|0|100000|0|1.20|0\n"
            "codex:q|-|240|gpt-5.5|1000000|100000|0|0|8.00|50\n");
  const char* late =
      "codex:lost|-|360|gpt-5.5|100000|0|0|0|0.50|0\n"
      "cursor:r|-|390|mystery-model|500|0|0|0|0.00|0\n";
  EXPECT_EQ(calls(value(db().usage_calls_between(at(6), at(8)))),
            std::string(late) + "claude:ai|-|420|claude-haiku-4-5|3000000|0|0|0|3.00|0\n");
  const sql::Scope without_own_runs{ai_scratch::dirs};
  EXPECT_EQ(calls(value(db().usage_calls_between(at(6), at(8), without_own_runs))), late);
}

// The agents with any tokens, as "agent:b0,b1,... ".
std::string series(const TokenBuckets& buckets) {
  std::string out;
  for (const auto& [agent, values] : buckets) {
    if (std::ranges::all_of(values, [](double v) { return v == 0; })) continue;
    out += agent.id();
    char sep = ':';
    for (double v : values) {
      out += sep;
      out += std::to_string(static_cast<std::int64_t>(v));
      sep = ',';
    }
    out += ' ';
  }
  return out;
}

TEST_F(UsageQueriesTest, TokenBucketsOfFixedWidth) {
  struct Case {
    const char* name;
    std::int64_t from;
    std::int64_t to;
    std::int64_t step;
    std::size_t n;
    const char* series;  // null: not compared
  };
  // The number of buckets is the span divided by the step, with a partial last bucket dropped: 9h
  // in 3h steps gives 3, and 8h gives 2. INT64_MIN to -1 spans INT64_MAX, which is one step of
  // INT64_MAX.
  const Case cases[] = {
      {"three whole buckets", kDay1, at(9), 3 * testing::kHour, 3,
       "claude:5710000,1200000,3000000 codex:0,1300000,100000 cursor:0,0,500 "},
      // [6h, 8h) is not a whole bucket: its calls are dropped.
      {"partial bucket dropped", kDay1, at(8), 3 * testing::kHour, 2, "claude:5710000,1200000 codex:0,1300000 "},
      {"to before from", at(9), kDay1, testing::kHour, 0, ""},
      {"empty span", kDay1, kDay1, testing::kHour, 0, ""},
      {"span at the 64-bit limit", INT64_MIN, -1, INT64_MAX, 1, ""},
      {"at the bucket cap", 0, kMaxTokenBuckets, 1, kMaxTokenBuckets, nullptr},
  };
  for (const Case& c : cases) {
    const auto buckets = value(db().token_buckets(c.from, c.to, c.step));
    // Every agent gets a series, including agents with no calls.
    EXPECT_EQ(buckets.size(), Agent::kCount) << c.name;
    for (const auto& [agent, values] : buckets) EXPECT_EQ(values.size(), c.n) << c.name << " " << agent.id();
    if (c.series) {
      EXPECT_EQ(series(buckets), c.series) << c.name;
    }
  }
}

TEST_F(UsageQueriesTest, TokenBucketsRefuseSpansTheyCannotDivide) {
  struct Case {
    std::int64_t from;
    std::int64_t to;
    std::int64_t step;
    const char* error;
  };
  // The step must be at least 1. to - from must fit in 64 bits, in either direction. The bucket
  // count is capped, and the messages show that cap as 100000, so kMaxTokenBuckets + 1 at a step
  // of 1 is refused.
  const Case cases[] = {
      {kDay1, at(9), 0, "token buckets need a step of at least 1 ms, not 0"},
      {kDay1, at(9), -5, "token buckets need a step of at least 1 ms, not -5"},
      {INT64_MIN, INT64_MAX, INT64_MAX,
       "token buckets: the span from -9223372036854775808 to 9223372036854775807 does not fit in 64 bits"},
      {INT64_MAX, INT64_MIN, 1,
       "token buckets: the span from 9223372036854775807 to -9223372036854775808 does not fit in 64 bits"},
      {0, kMaxTokenBuckets + 1, 1, "token buckets: 100001 buckets asked for, at most 100000"},
      {0, INT64_MAX, 1, "token buckets: 9223372036854775807 buckets asked for, at most 100000"},
  };
  for (const Case& c : cases) {
    const auto r = db().token_buckets(c.from, c.to, c.step);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error().to_string(), c.error);
  }
}

TEST_F(UsageQueriesTest, SwitchedOffAgentKeepsItsSeriesAndItsLastUse) {
  auto ro = Reader::open(index_path());
  ASSERT_TRUE(ro) << ro.error().to_string();
  set_agents_off({"codex"});
  // codex's series is still present but all zero, so series() leaves it out, while buckets.at
  // still finds it.
  const auto buckets = value(ro->token_buckets(kDay1, at(9), 3 * testing::kHour));
  EXPECT_EQ(series(buckets), "claude:5710000,1200000,3000000 cursor:0,0,500 ");
  EXPECT_EQ(buckets.at(Agent::Codex), std::vector<double>(3, 0.0));
  // last_use still reports the switched-off agent's last call, at hour 25.
  EXPECT_EQ(value(ro->last_use(Agent::Codex)), at(24 + 1));
  EXPECT_EQ(groups(value(ro->usage_by(UsageDim::Agent, kFrom, kTo))), "claude|7|12.80\ncursor|1|0.00\n");
}

TEST_F(UsageQueriesTest, CostPointsAndRecentCalls) {
  std::string points;
  // Codex's costs from 4h30 (minute 270) onwards. codex:lost has no session, so its project is
  // empty.
  for (const model::CostPoint& p : value(db().cost_points(Agent::Codex, at(4, 30)))) {
    points += std::to_string(minutes_of(p.ts)) + "|" + p.project + "|" + money(p.cost) + "\n";
  }
  EXPECT_EQ(points, "300|/w/beta|1.00\n360||0.50\n1500|/w/beta|10.00\n");

  std::string recent;
  // The four latest calls come newest first, and a project is shown by its directory name.
  for (const RecentCall& r : value(db().recent_calls(4))) {
    recent += std::to_string(minutes_of(r.ts)) + "|" + std::string(r.agent.id()) + "|" + r.model + "|" +
              (r.project == std::filesystem::path(scratch()).filename() ? std::string("<scratch>") : r.project) + "|" +
              std::to_string(r.input) + "|" + std::to_string(r.output) + "|" + std::to_string(r.cache_reads) + "|" +
              money(r.cost) + "\n";
  }
  EXPECT_EQ(recent,
            "1500|codex|gpt-5.5|beta|2000000|0|0|10.00\n"
            "420|claude|claude-haiku-4-5|<scratch>|3000000|0|0|3.00\n"
            "390|cursor|mystery-model|alpha|500|0|0|0.00\n"
            "360|codex|gpt-5.5||100000|0|0|0.50\n");
  // c:p1's input counts its cache writes.
  const auto all = value(db().recent_calls(100));
  EXPECT_EQ(all.size(), 12u);
  EXPECT_TRUE(std::ranges::any_of(all, [](const RecentCall& r) {
    // Sonnet's 1,200,000 input is its 1,000,000 input plus its 200,000 cache writes, as in
    // session_calls above.
    return r.model == "claude-sonnet-4-5" && r.input == 1'200'000 && r.cache_reads == 2'000'000;
  }));
}

TEST_F(UsageQueriesTest, LiveSessionsByFamily) {
  const auto render = [](const std::vector<LiveSession>& rows) {
    std::string out;
    for (const LiveSession& l : rows) {
      out += l.session.key + "|" + std::to_string(minutes_of(l.updated_at)) + "|" + std::to_string(l.subagents) + "|" +
             std::to_string(l.tokens) + "|" + std::to_string(l.calls) + "\n";
    }
    return out;
  };
  // The orphan's family has no top-level session and is left out; hidden
  // cursor:r stays; the internal session is not listed.
  EXPECT_EQ(render(value(db().live_sessions(at(5), at(5)))),
            "codex:q|1500|0|2200000|2\n"
            "claude:ai|425|0|3000000|1\n"
            "cursor:r|390|0|500|1\n"
            "claude:p|300|0|0|0\n");
  // claude:p/agent-b is active since 4h; the family's calls since the start
  // include agent-a's.
  EXPECT_EQ(render(value(db().live_sessions(at(4), kDay1))),
            "codex:q|1500|0|3300000|3\n"
            "claude:ai|425|0|3000000|1\n"
            "cursor:r|390|0|500|1\n"
            "claude:p|300|1|6400000|3\n");
}

TEST_F(UsageQueriesTest, LastUseAndQuota) {
  EXPECT_EQ(value(db().last_use(Agent::Claude)), at(7));
  // An agent without calls gives 0, not an error.
  EXPECT_EQ(value(db().last_use(Agent::Grok)), 0);

  model::Quota expected;
  expected.agent = Agent::Codex;
  expected.ts = at(5);
  expected.plan = "pro";
  expected.used_percent = 42.5;
  expected.window_minutes = 300;
  expected.resets_at = 1704090000;
  EXPECT_EQ(value(db().quota(Agent::Codex)), expected);
  EXPECT_EQ(value(db().quota(Agent::Claude)), std::nullopt);

  std::string samples;
  for (const model::Quota& q : value(db().quota_samples(Agent::Codex, 0))) {
    samples += std::to_string(minutes_of(q.ts)) + "|" + money(q.used_percent) + "|" + std::to_string(q.window_minutes) +
               "|" + std::to_string(q.resets_at) + "|" + q.plan + "\n";
  }
  EXPECT_EQ(samples, "240|40.00|300|1704090000|\n300|42.50|300|1704090000|\n");
  // Samples from 4h01 onwards leave out the one at minute 240.
  EXPECT_EQ(value(db().quota_samples(Agent::Codex, at(4, 1))).size(), 1u);
  EXPECT_TRUE(value(db().quota_samples(Agent::Claude, 0)).empty());
}

TEST(UsageQueriesErrorTest, EmptyKeyListTouchesNoDatabase) {
  testing::TempDir dir;
  testing::TestIndex index(dir / "index.db");
  // Without the usage table, any query on it fails.
  ASSERT_TRUE(index.writer().conn().exec("DROP TABLE usage"));
  Reader* db = &index.reader();
  // An empty key list returns an empty result without querying, so the missing table goes
  // unnoticed. With a key, SQLite's error comes back as it is.
  const auto none = db->session_usage({}, true);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  const std::vector<std::string> keys = {"claude:a"};
  const auto broken = db->session_usage(keys, false);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().to_string(), "no such table: usage");
}

}  // namespace
}  // namespace lumivore_core::index
