/*
 * Turns the application-wide actions into calls on the `ApplicationHost`. Each page action first
 * records the page in `NavigationRequests` and then posts the window opening through `jobs::post`,
 * so the opening runs on a later event-loop turn. By then the request is already in place. Actions
 * outside the handled set return false so that other handlers can take them.
 */
#include "app_state/application_commands.h"

#include "jobs/post.h"

namespace lumivore::app_state {
namespace {

// `host` is captured by reference, so it must still be alive when the posted call runs. The
// receiver given to `jobs::post` is the requests object.
void queue_open(QObject* receiver, ApplicationHost& host) {
  jobs::post(receiver, [&host] { host.open_main_window(); });
}

}  // namespace

void set_pending_page(NavigationRequests& requests, PendingPage page, ApplicationHost& host) {
  requests.request_page(page);
  queue_open(&requests, host);
}

bool ApplicationCommands::handle_action(const commands::Action& action) {
  using commands::ActionKind;
  switch (action.kind()) {
    case ActionKind::Quit: host_.quit(); return true;
    case ActionKind::HideApp: host_.hide_application(); return true;
    // Returning true marks the action as handled even though nothing happens, so no later handler
    // receives it.
    case ActionKind::HideOthers: return true;
    case ActionKind::About: host_.show_about(); return true;
    case ActionKind::CheckForUpdates: return true;
    case ActionKind::OpenMainWindow: queue_open(&requests_, host_); return true;
    case ActionKind::OpenSettings: set_pending_page(requests_, PendingPage::Settings, host_); return true;
    case ActionKind::ShowDashboard: set_pending_page(requests_, PendingPage::Dashboard, host_); return true;
    case ActionKind::ShowJournal: set_pending_page(requests_, PendingPage::Journal, host_); return true;
    case ActionKind::ShowAsk: set_pending_page(requests_, PendingPage::Ask, host_); return true;
    case ActionKind::ShowSessions: set_pending_page(requests_, PendingPage::Sessions, host_); return true;
    // Returning false here lets the dispatcher try other handlers, for example with Find or
    // open-session.
    default: return false;
  }
}

}  // namespace lumivore::app_state
