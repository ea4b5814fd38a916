/*
 * Tests the starting composition and that set_state notifies exactly once for each change in what
 * shows, and not at all otherwise.
 */
#include "shell/window_composition.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace lumivore::shell {
namespace {

TEST(WindowComposition, StartsWithTheSidebarAndTheSessionsPage) {
  WindowComposition shown;
  EXPECT_FALSE(shown.guide());
  EXPECT_TRUE(shown.sidebar());
  EXPECT_EQ(shown.page(), 0);
  EXPECT_FALSE(shown.dialog());
}

TEST(WindowComposition, NotifiesOnceAndOnlyWhenWhatShowsChanges) {
  struct Case {
    const char* what;
    CompositionState state;
    bool notifies;
    bool guide;
    bool sidebar;
    int page;
    bool dialog;
  };
  // The cases run in order on one object, so whether a case notifies depends on the composition
  // left by the case before it, not on the start.
  const Case cases[] = {
      {"the same state", {}, false, false, true, 0, false},
      // Search text changes what the detail pane holds, not the slots.
      {"a longer search", {.search_length = 4}, true, false, true, 0, false},
      {"the journal", {.page = WorkbenchPage::Journal}, true, false, true, 2, false},
      {"the dialog over it", {.page = WorkbenchPage::Journal, .dialog_open = true}, true, false, true, 2, true},
      {"the guide hides all else", {.guide_open = true, .dialog_open = true}, true, true, false, 0, false},
  };
  WindowComposition shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh spy for each case counts only that case's signals.
    QSignalSpy changed(&shown, &WindowComposition::changed);
    shown.set_state(c.state);
    EXPECT_EQ(changed.count(), c.notifies ? 1 : 0);
    EXPECT_EQ(shown.guide(), c.guide);
    EXPECT_EQ(shown.sidebar(), c.sidebar);
    // The page is compared only where the sidebar shows; with the guide open, the page value is
    // not checked.
    if (c.sidebar) {
      EXPECT_EQ(shown.page(), c.page);
    }
    EXPECT_EQ(shown.dialog(), c.dialog);
  }
}

}  // namespace
}  // namespace lumivore::shell
