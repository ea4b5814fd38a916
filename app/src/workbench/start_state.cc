/*
 * Builds the window's start state. Fold flags are read from the ui JSON, and a search variable
 * that is set and valid UTF-8 switches the start page to sessions, keeping the text exactly as
 * given.
 */
#include "workbench/start_state.h"

#include "base/utf8.h"
#include "store/prefs.h"

namespace lumivore::workbench {

StartState start_state(const char* search_env, const lumivore_core::json::Json& ui) {
  StartState state;
  state.sessions_folded = prefs::get_bool(ui, kFoldSessionsKey);
  state.projects_folded = prefs::get_bool(ui, kFoldProjectsKey);
  if (search_env != nullptr && lumivore_core::utf8::valid(search_env)) {
    state.page = shell::WorkbenchPage::Sessions;
    state.search = std::string(search_env);
  }
  return state;
}

}  // namespace lumivore::workbench
