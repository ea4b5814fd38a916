#include "workbench/wrap_spacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivore::workbench {
namespace {

struct Case {
  const char* what;
  double line;
  std::vector<double> before;
  std::vector<double> after;
  double spacer;
};

TEST(WrapSpacerTest, TakesWhatIsLeftOfItsLine) {
  const std::vector<Case> cases = {
      // 100 + 8 + s + 8 + 50 + 8 + 40 = 400.
      {"all on one line", 400, {100}, {50, 40}, 186},
      {"absent items are skipped", 400, {100, 0}, {0, 50, 0, 40}, 186},
      {"exactly full", 214, {100}, {50, 40}, 0},
      // The first after item fits beside the spacer, the second wraps.
      {"only some fit", 200, {100}, {50, 40}, 34},
      {"none fit", 150, {100}, {50, 40}, 0},
      {"nothing after", 400, {100}, {}, 0},
      {"nothing before", 400, {}, {50, 40}, 294},
      // 120 + 8 + 120 passes 200: the second starts line two, 120 wide.
      {"before wraps itself", 200, {120, 120}, {50}, 14},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(wrap_spacer_width(c.line, 8, c.before, c.after), c.spacer) << c.what;
  }
}

}  // namespace
}  // namespace lumivore::workbench
