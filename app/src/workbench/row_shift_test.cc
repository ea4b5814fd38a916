/*
 * Table test of shift_row_indices for growth, an unchanged count and shrinking, including a toggle
 * at row 0.
 */
#include "workbench/row_shift.h"

#include <gtest/gtest.h>

namespace lumivore::shell {
namespace {

TEST(RowShift, LaterIndicesMoveWithTheirRows) {
  struct Case {
    const char* name;
    std::set<std::size_t> before;
    std::size_t toggled, old_count, new_count;
    std::set<std::size_t> after;
  };
  // In the shrink case, 10 rows become 7 at toggled 3: rows 4, 5 and 6 vanish, 9 moves to 6, and 1
  // and 3 stay.
  const Case cases[] = {
      {"empty stays empty", {}, 5, 10, 13, {}},
      {"grows by three", {2, 5, 6}, 5, 10, 13, {2, 5, 9}},
      {"same count", {0, 4, 7}, 4, 8, 8, {0, 4, 7}},
      {"shrinks: vanished rows are dropped", {1, 3, 4, 5, 6, 9}, 3, 10, 7, {1, 3, 6}},
      {"shrink at row 0", {0, 1, 2, 3, 4}, 0, 5, 3, {0, 1, 2}},
      {"shrink at row 0 to one row", {0, 1, 2}, 0, 3, 1, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shift_row_indices(c.before, c.toggled, c.old_count, c.new_count), c.after) << c.name;
  }
}

}  // namespace
}  // namespace lumivore::shell
