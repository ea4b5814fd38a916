// Which of the window's actions the workbench takes in its present state.
// While the guide is open it takes none; the session actions need the
// sessions page, most of them an open session; the day steps the journal.
#pragma once

#include "commands/action.h"
#include "views/composition.h"

namespace lumivore::workbench {

struct ActionState {
  bool guide_open = false;
  shell::WorkbenchPage page = shell::WorkbenchPage::Dashboard;
  bool session_loaded = false;
};

// Whether the root listens for `kind` now; an action it does not take
// does nothing in the workbench.
bool action_available(commands::ActionKind kind, const ActionState& state);

}  // namespace lumivore::workbench
