#include "workbench/hidden_flag.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

namespace model = lumivore_core::model;

model::SessionInfo session(std::optional<bool> hidden, bool is_auto) {
  model::SessionInfo s;
  s.key = "claude:s";
  s.hidden = hidden;
  s.is_auto = is_auto;
  return s;
}

TEST(HiddenFlag, ThreeWays) {
  struct Case {
    std::optional<bool> hidden;
    bool is_auto;
    std::optional<bool> written;
  };
  const Case cases[] = {
      {std::nullopt, false, true},    // visible: hide
      {false, true, true},            // shown by the user although scripted: hide
      {true, false, std::nullopt},    // hidden by the user: the flag goes
      {std::nullopt, true, false},    // hidden as scripted: shown explicitly
      {true, true, false},
  };
  for (const Case& c : cases) {
    const model::SessionInfo s = session(c.hidden, c.is_auto);
    EXPECT_EQ(toggled_hidden_flag(s), c.written) << c.hidden.value_or(false) << c.is_auto;
    // Writing the flag turns the visibility over.
    model::SessionInfo after = s;
    after.hidden = toggled_hidden_flag(s);
    EXPECT_NE(is_hidden(after), is_hidden(s));
  }
}

}  // namespace
}  // namespace lumivore::workbench
