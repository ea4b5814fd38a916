#include "workbench/row_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumivore::workbench {
namespace {

using Kind = RowStep::Kind;

std::vector<std::string_view> keys(const std::string& letters) {
  std::vector<std::string_view> out;
  for (const char& c : letters) out.emplace_back(&c, 1);
  return out;
}

// `before` with the steps applied, the new rows taken from `after`.
std::string applied(std::string before, const std::string& after, const std::vector<RowStep>& steps) {
  for (const RowStep& step : steps) {
    switch (step.kind) {
      case Kind::Remove:
        before.erase(step.at, step.count);
        break;
      case Kind::Insert:
        before.insert(step.at, after.substr(step.at, step.count));
        break;
      case Kind::Move:
        std::rotate(before.begin() + static_cast<std::ptrdiff_t>(step.at),
                    before.begin() + static_cast<std::ptrdiff_t>(step.from),
                    before.begin() + static_cast<std::ptrdiff_t>(step.from) + 1);
        break;
    }
  }
  return before;
}

TEST(RowSteps, TurnTheOldRowsIntoTheNewWithFewSteps) {
  struct Case {
    std::string before, after;
    std::vector<RowStep> steps;
  };
  const std::vector<Case> cases{
      {"abc", "abc", {}},
      // New sessions arrive on top: one insertion of both.
      {"abc", "xyabc", {{Kind::Insert, 0, 2, 0}}},
      {"abc", "abxc", {{Kind::Insert, 2, 1, 0}}},
      // A session that changed goes to the top: one move.
      {"abcd", "cabd", {{Kind::Move, 0, 1, 2}}},
      // Gone rows go first, from the end, in runs.
      {"abcde", "ae", {{Kind::Remove, 1, 3, 0}}},
      {"abcde", "bd", {{Kind::Remove, 4, 1, 0}, {Kind::Remove, 2, 1, 0}, {Kind::Remove, 0, 1, 0}}},
      {"abc", "", {{Kind::Remove, 0, 3, 0}}},
      {"", "ab", {{Kind::Insert, 0, 2, 0}}},
      // All at once: c goes, x arrives, b moves up.
      {"abcd", "xbad", {{Kind::Remove, 2, 1, 0}, {Kind::Insert, 0, 1, 0}, {Kind::Move, 1, 1, 2}}},
  };
  for (const Case& c : cases) {
    const auto steps = row_steps(keys(c.before), keys(c.after), 16);
    ASSERT_TRUE(steps) << c.before << " -> " << c.after;
    EXPECT_EQ(*steps, c.steps) << c.before << " -> " << c.after;
    EXPECT_EQ(applied(c.before, c.after, *steps), c.after) << c.before << " -> " << c.after;
  }
}

TEST(RowSteps, EveryReorderingEndsInTheNewOrder) {
  std::string after = "abcdef";
  const std::string before = "fbdace";
  do {
    const auto steps = row_steps(keys(before), keys(after), 64);
    ASSERT_TRUE(steps);
    EXPECT_EQ(applied(before, after, *steps), after);
  } while (std::next_permutation(after.begin(), after.end()));
}

TEST(RowSteps, NoStepsForRepeatedKeysOrPastTheLimit) {
  EXPECT_FALSE(row_steps(keys("aab"), keys("ab"), 16));
  EXPECT_FALSE(row_steps(keys("ab"), keys("abb"), 16));
  // Reversed: a move for each row but the last.
  EXPECT_TRUE(row_steps(keys("abcde"), keys("edcba"), 4));
  EXPECT_FALSE(row_steps(keys("abcde"), keys("edcba"), 3));
}

}  // namespace
}  // namespace lumivore::workbench
