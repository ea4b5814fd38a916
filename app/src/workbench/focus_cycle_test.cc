/*
 * Table test for next_pane on the sessions, journal and dashboard pages, with and without an open
 * session or the set-up dialog.
 */
#include "workbench/focus_cycle.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

using shell::WorkbenchPage;

// The inputs for one call and the pane it must return, or nullopt when focus should not move.
struct Step {
  Pane focused;
  int delta;
  WorkbenchPage page;
  bool session;
  bool dialog;
  std::optional<Pane> expected;
};

// The dashboard shows only the sidebar, so +1 from it wraps back to it. List is not shown there,
// so −1 from it lands on the last column, again the sidebar.
TEST(FocusCycle, WrapsOverTheShownColumns) {
  const Step cases[] = {
      {Pane::Sidebar, +1, WorkbenchPage::Sessions, true, false, Pane::List},
      {Pane::List, +1, WorkbenchPage::Sessions, true, false, Pane::Detail},
      {Pane::Detail, +1, WorkbenchPage::Sessions, true, false, Pane::Sidebar},
      {Pane::List, +1, WorkbenchPage::Sessions, false, false, Pane::Sidebar},  // no detail without a session
      {Pane::Sidebar, -1, WorkbenchPage::Sessions, true, false, Pane::Detail},
      {Pane::None, +1, WorkbenchPage::Sessions, true, false, Pane::Sidebar},
      {Pane::None, -1, WorkbenchPage::Sessions, true, false, Pane::Detail},
      {Pane::Sidebar, +1, WorkbenchPage::Journal, false, false, Pane::Journal},
      {Pane::Journal, +1, WorkbenchPage::Journal, false, false, Pane::Sidebar},
      {Pane::Sidebar, +1, WorkbenchPage::Dashboard, true, false, Pane::Sidebar},
      {Pane::List, -1, WorkbenchPage::Dashboard, true, false, Pane::Sidebar},  // a pane not shown: the last
      {Pane::Sidebar, +1, WorkbenchPage::Sessions, true, true, std::nullopt},
  };
  for (const Step& c : cases) {
    // The message gives the focused pane, the step and the page as numbers, so a failing row can
    // be found.
    EXPECT_EQ(next_pane(c.focused, c.delta, c.page, c.session, c.dialog), c.expected)
        << static_cast<int>(c.focused) << " " << c.delta << " page " << static_cast<int>(c.page);
  }
}

}  // namespace
}  // namespace lumivore::workbench
