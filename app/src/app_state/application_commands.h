// The eleven application-wide action handlers. They work with no window
// open; what they do to the desktop goes through `ApplicationHost`, so tests
// see each effect without a display.
#pragma once

#include <QObject>

#include "app_state/navigation_requests.h"
#include "commands/action_handler.h"

namespace lumivore::app_state {

class ApplicationHost {
 public:
  virtual ~ApplicationHost() = default;
  virtual void quit() = 0;
  virtual void hide_application() = 0;
  virtual void show_about() = 0;
  // Runs after the current dispatch has finished (queued by the caller).
  virtual void open_main_window() = 0;
};

// Sets the pending page, then queues `open_main_window` for the next turn,
// so the request is in place when the window opens.
void set_pending_page(NavigationRequests& requests, PendingPage page, ApplicationHost& host);

class ApplicationCommands : public commands::ActionHandler {
 public:
  // Both must outlive this object; `requests` is the application state's.
  ApplicationCommands(NavigationRequests& requests, ApplicationHost& host) : requests_(requests), host_(host) {}

  // Takes the eleven actions, all others pass. HideOthers and
  // CheckForUpdates are taken and do nothing: Linux has no counterpart of
  // the first and the application no update controller.
  bool handle_action(const commands::Action& action) override;

 private:
  NavigationRequests& requests_;
  ApplicationHost& host_;
};

}  // namespace lumivore::app_state
