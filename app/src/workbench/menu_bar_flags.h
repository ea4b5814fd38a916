// The menu bar's five flags from the workbench's state: its two filters
// always, the open session's three marks only on the sessions page.
#pragma once

#include <optional>

#include "commands/menu_bar.h"
#include "views/composition.h"

namespace lumivore::shell {

struct OpenSessionMarks {
  bool system_messages = false;
  bool starred = false;
  bool hidden = false;
};

struct MenuBarState {
  bool mine_only = false;
  bool show_hidden = false;
  WorkbenchPage page = WorkbenchPage::Sessions;
  std::optional<OpenSessionMarks> open_session = std::nullopt;
};

commands::MenuBarFlags menu_bar_flags(const MenuBarState& state);

}  // namespace lumivore::shell
