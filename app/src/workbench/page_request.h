// The application's page requests (0 dashboard, 1 daily review, 2 ask,
// 3 sessions, 4 and above settings) in the workbench's own page numbers.
#pragma once

#include <optional>

#include "app_state/navigation_requests.h"
#include "views/composition.h"

namespace lumivore::workbench {

struct PageChoice {
  shell::WorkbenchPage page = shell::WorkbenchPage::Sessions;
  bool all_sessions = false;  // the sessions request also widens the list to every session

  friend bool operator==(const PageChoice&, const PageChoice&) = default;
};

// None when nothing was requested.
std::optional<PageChoice> page_for_request(app_state::PendingPage pending);

}  // namespace lumivore::workbench
