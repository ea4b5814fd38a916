/*
 * Checks action_available for each listed action kind against four states, dashboard, sessions
 * with the last field false, sessions with it true, and journal, then checks that a state whose
 * first field is true makes every listed action unavailable.
 */
#include "workbench/action_states.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivore::workbench {
namespace {

using commands::ActionKind;
using shell::WorkbenchPage;

TEST(ActionStates, EachActionIsTakenOnlyInItsState) {
  struct Case {
    ActionKind kind;
    // Expected availability per state: `sessions` is the sessions page with the state's last field
    // false, `open` the same page with it true.
    bool dashboard, sessions, open, journal;
  };
  const Case cases[] = {
      {ActionKind::Find, true, true, true, true},
      {ActionKind::FocusNextPane, true, true, true, true},
      {ActionKind::OpenSessionKey, true, true, true, true},
      {ActionKind::CloseWindow, true, true, true, true},
      {ActionKind::ClearSearch, false, true, true, false},
      {ActionKind::ToggleShowHidden, false, true, true, false},
      {ActionKind::SessionCommand, false, true, true, false},
      {ActionKind::ToggleStar, false, false, true, false},
      {ActionKind::ExportMarkdown, false, false, true, false},
      {ActionKind::ShowContext, false, false, true, false},
      {ActionKind::CopyResume, false, false, true, false},
      {ActionKind::PrevDay, false, false, false, true},
      {ActionKind::NextDay, false, false, false, true},
      {ActionKind::SelectNext, false, false, false, false},
      {ActionKind::Quit, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The action's name is streamed after each check, so a failure names the action it concerns.
    const std::string name(commands::action_name(c.kind));
    EXPECT_EQ(action_available(c.kind, {false, WorkbenchPage::Dashboard, true}), c.dashboard) << name;
    EXPECT_EQ(action_available(c.kind, {false, WorkbenchPage::Sessions, false}), c.sessions) << name;
    EXPECT_EQ(action_available(c.kind, {false, WorkbenchPage::Sessions, true}), c.open) << name;
    EXPECT_EQ(action_available(c.kind, {false, WorkbenchPage::Journal, true}), c.journal) << name;
    // Even on the sessions page with the last field true, where most actions are available, a true
    // first field turns every listed action off.
    EXPECT_FALSE(action_available(c.kind, {true, WorkbenchPage::Sessions, true})) << name;
  }
}

}  // namespace
}  // namespace lumivore::workbench
