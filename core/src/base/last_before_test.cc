/*
 * Compares last_before with a plain linear scan over empty, sorted, descending, tied and unordered
 * times, using marks below, among and above them; also checks that no marks give an empty result.
 */
#include "base/last_before.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace lumivore_core::base {
namespace {

// The plain reading: the last position whose time is before the mark.
std::optional<std::size_t> scan(const std::vector<std::int64_t>& times, std::int64_t mark) {
  std::optional<std::size_t> before;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Later positions overwrite earlier ones, so the last match wins.
    if (times[i] < mark) before = i;
  }
  return before;
}

TEST(LastBefore, MatchesAScanForSortedUnsortedAndTiedTimes) {
  // For {10, 10, 0, 10} and mark 5 only position 2 lies below the mark, so the answer is 2 even
  // though a later position holds 10.
  const std::vector<std::vector<std::int64_t>> cases = {
      {},
      {5},
      {1, 2, 3, 4},
      {1, 1, 1, 2, 2},
      {4, 3, 2, 1},
      {3, 9, 1, 7, 2, 8},
      {10, 10, 0, 10},
  };
  const std::vector<std::int64_t> marks = {-1, 0, 1, 2, 3, 5, 8, 9, 10, 11, 100};
  for (const auto& times : cases) {
    const auto got = last_before(times.size(), marks, [&](std::size_t i) { return times[i]; });
    ASSERT_EQ(got.size(), marks.size());
    for (std::size_t m = 0; m < marks.size(); ++m) {
      EXPECT_EQ(got[m], scan(times, marks[m])) << "times " << times.size() << " mark " << marks[m];
    }
  }
}

TEST(LastBefore, NoMarksGiveNothing) {
  const std::vector<std::int64_t> times = {1, 2};
  EXPECT_TRUE(last_before(times.size(), {}, [&](std::size_t i) { return times[i]; }).empty());
}

}  // namespace
}  // namespace lumivore_core::base
