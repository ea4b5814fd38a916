/*
 * Builds the menu bar's flags: the two filters are copied always, and the open session's three
 * marks only on the sessions page while a session is open; otherwise the marks keep the flags'
 * defaults.
 */
#include "workbench/menu_bar_flags.h"

namespace lumivore::shell {

commands::MenuBarFlags menu_bar_flags(const MenuBarState& state) {
  commands::MenuBarFlags flags;
  flags.mine_only = state.mine_only;
  flags.show_hidden = state.show_hidden;
  if (state.page == WorkbenchPage::Sessions && state.open_session) {
    flags.system_messages = state.open_session->system_messages;
    flags.starred = state.open_session->starred;
    flags.hidden = state.open_session->hidden;
  }
  return flags;
}

}  // namespace lumivore::shell
