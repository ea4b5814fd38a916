/*
 * Routes the three window actions to the watched window and declines every other kind, so another
 * handler can take it.
 */
#include "commands/window_commands.h"

namespace lumivore::commands {

bool WindowCommands::handle_action(const Action& action) {
  switch (action.kind()) {
    case ActionKind::Minimize:
      if (window_) window_->showMinimized();
      // This returns true even when the window is gone, so the action still counts as handled.
      return true;
    case ActionKind::Zoom:
      if (window_) {
        // Zoom toggles: a maximised window goes back to normal, and any other state is maximised.
        if (window_->windowStates() & Qt::WindowMaximized) {
          window_->showNormal();
        } else {
          window_->showMaximized();
        }
      }
      return true;
    case ActionKind::CloseWindow:
      if (window_) window_->close();
      return true;
    default: return false;
  }
}

}  // namespace lumivore::commands
