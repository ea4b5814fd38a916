#include "views/step_selection.h"

#include <gtest/gtest.h>

namespace lumivore::views {
namespace {

struct Step {
  std::optional<std::size_t> selected;
  std::size_t count;
  int delta;
  std::optional<std::size_t> expected;
};

TEST(StepSelection, ClampsAndFallsBackToTheFirstEntry) {
  const Step cases[] = {
      {1, 5, +1, 2},
      {1, 5, -1, 0},
      {4, 5, +1, 4},               // the last entry stays
      {0, 5, -1, 0},               // the first entry stays
      {std::nullopt, 5, +1, 0},    // nothing selected: the first
      {std::nullopt, 5, -1, 0},
      {7, 5, -1, 0},               // not in the list: the first
      {std::nullopt, 0, +1, std::nullopt},  // empty list: unchanged
      {2, 0, -1, std::nullopt},
  };
  for (const Step& c : cases) {
    EXPECT_EQ(step_selection(c.selected, c.count, c.delta), c.expected)
        << "selected " << c.selected.value_or(99) << " count " << c.count << " delta " << c.delta;
  }
}

}  // namespace
}  // namespace lumivore::views
