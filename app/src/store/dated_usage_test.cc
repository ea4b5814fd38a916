/*
 * Tests the token sum and the last-row-wins rule of usage_map_extend, and that
 * collect_dated_usage_rows keeps only parsable days, in input order, with zeros where usage is
 * missing.
 */
#include "store/dated_usage.h"

#include <gtest/gtest.h>

namespace lumivore::dashboard {
namespace {

using lumivore_core::index::DayRow;
using lumivore_core::index::UsageTotal;
using namespace std::chrono;

// Builds a usage row; calls and reasoning get values that must not show up in the token sum.
UsageTotal usage(std::string day, std::int64_t in, std::int64_t out, std::int64_t writes, std::int64_t reads,
                 double cost) {
  UsageTotal row;
  row.key = std::move(day);
  row.calls = 99;
  row.input = in;
  row.output = out;
  row.cache_writes = writes;
  row.cache_reads = reads;
  row.reasoning = 1000;  // not part of the tokens
  row.cost = cost;
  return row;
}

TEST(DatedUsage, TokensSumFourCountsAndTheLastRowOfADayWins) {
  UsageMap map;
  usage_map_extend({usage("2024-03-01", 1, 2, 3, 4, 0.5), usage("2024-03-02", 10, 0, 0, 0, 1.0),
                    usage("2024-03-01", 5, 5, 5, 5, 2.0)},
                   map);
  EXPECT_EQ(map.size(), 2u);
  // The second 2024-03-01 row replaces the first: 5+5+5+5 gives 20 tokens at cost 2.0.
  EXPECT_EQ(map.at("2024-03-01"), (DayUsage{20, 2.0}));
  EXPECT_EQ(map.at("2024-03-02"), (DayUsage{10, 1.0}));
}

TEST(DatedUsage, OneRowPerActiveDayInOrder) {
  UsageMap map;
  usage_map_extend({usage("2024-02-28", 1, 1, 1, 1, 0.25), usage("2024-01-01", 7, 0, 0, 0, 3.0)}, map);
  struct Case {
    const char* day;
    bool kept;
    std::int64_t tokens;
    double cost;
  };
  const Case cases[] = {
      {"2024-03-02", true, 0, 0.0},    // active, no usage
      {"2024-02-30", false, 0, 0.0},   // no such date
      {"2024-02-28", true, 4, 0.25},
      {"yesterday", false, 0, 0.0},
      {"2024-2-9", true, 0, 0.0},      // one-digit month and day parse
  };
  std::vector<DayRow> days;
  std::int64_t n = 0;
  // Each day's counts come from its position n (n, then n*10), and the expected rows count n the
  // same way while skipping dropped cases, so the kept rows carry positions 1, 3 and 5.
  for (const Case& c : cases) days.push_back({c.day, ++n, n * 10});
  const auto rows = collect_dated_usage_rows(std::move(days), map);
  std::vector<DatedDayRow> expected;
  n = 0;
  for (const Case& c : cases) {
    ++n;
    if (!c.kept) continue;
    expected.push_back({n, n * 10, c.tokens, c.cost, lumivore_core::analysis::parse_date(c.day).value()});
  }
  EXPECT_EQ(rows, expected);
  ASSERT_EQ(rows.size(), 3u);
  // The middle kept row is 2024-02-28, which shows that the output follows input order, not date
  // order.
  EXPECT_EQ(rows[1].date, year_month_day(year(2024), month(2), day(28)));
}

}  // namespace
}  // namespace lumivore::dashboard
