// What the main window starts with: the page and search from
// LUMIVORE_SEARCH, and the sidebar's folded sections from ui.json.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "views/composition.h"

namespace lumivore::workbench {

inline constexpr const char* kFoldSessionsKey = "sidebar.fold.sessions";
inline constexpr const char* kFoldProjectsKey = "sidebar.fold.projects";

struct StartState {
  shell::WorkbenchPage page = shell::WorkbenchPage::Dashboard;
  std::optional<std::string> search;  // untrimmed; set means the sessions page
  bool sessions_folded = false;
  bool projects_folded = false;
};

// `search_env` is the variable's value, null when unset; a value that is not
// UTF-8 counts as unset. Folds come only from JSON booleans.
StartState start_state(const char* search_env, const lumivore_core::json::Json& ui);

}  // namespace lumivore::workbench
