/*
 * Maps a pending page request to a workbench page. Only the sessions request sets all_sessions,
 * None gives no choice, and Settings, like any value outside the named ones, falls through to the
 * settings page.
 */
#include "workbench/page_request.h"

namespace lumivore::workbench {

using app_state::PendingPage;
using shell::WorkbenchPage;

std::optional<PageChoice> page_for_request(PendingPage pending) {
  switch (pending) {
    case PendingPage::None: return std::nullopt;
    case PendingPage::Dashboard: return PageChoice{WorkbenchPage::Dashboard, false};
    case PendingPage::Journal: return PageChoice{WorkbenchPage::Journal, false};
    case PendingPage::Ask: return PageChoice{WorkbenchPage::Ask, false};
    case PendingPage::Sessions: return PageChoice{WorkbenchPage::Sessions, true};
    case PendingPage::Settings: break;
  }
  // Any number above the sessions page shows the settings.
  return PageChoice{WorkbenchPage::Settings, false};
}

}  // namespace lumivore::workbench
