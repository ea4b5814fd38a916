/*
 * Checks which state fields reach the menu bar flags on each page, and that MenuBarModel applies
 * requested flags one event-loop turn later, emitting menusChanged only when the flags differ.
 */
#include "workbench/menu_bar_flags.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace lumivore::shell {
namespace {

using commands::MenuBarFlags;

TEST(MenuBarFlags, SessionMarksOnlyOnTheSessionsPage) {
  const OpenSessionMarks all{true, true, true};
  struct Case {
    MenuBarState state;
    MenuBarFlags expected;
  };
  // The journal and dashboard cases carry an open session with every mark set, yet only their
  // filter comes through.
  const std::vector<Case> cases{
      {{}, {}},
      {{.mine_only = true, .show_hidden = true}, {.mine_only = true, .show_hidden = true}},
      {{.open_session = all}, {.system_messages = true, .starred = true, .hidden = true}},
      {{.mine_only = true, .page = WorkbenchPage::Journal, .open_session = all}, {.mine_only = true}},
      {{.show_hidden = true, .page = WorkbenchPage::Dashboard, .open_session = all}, {.show_hidden = true}},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_bar_flags(c.state), c.expected);
}

TEST(MenuBarFlags, RequestedFlagsApplyOnTheNextTurnOnlyWhenChanged) {
  commands::MenuBarModel model;
  QSignalSpy spy(&model, &commands::MenuBarModel::menusChanged);
  model.request_flags({.starred = true});
  // Requesting flags emits nothing at once; the change lands only once processEvents runs the
  // queued apply.
  EXPECT_EQ(spy.count(), 0) << "never inside the render that noticed the change";
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(model.flags().starred);
  // Requesting the same flags again changes nothing, so the count stays at 1.
  model.request_flags({.starred = true});
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace lumivore::shell
