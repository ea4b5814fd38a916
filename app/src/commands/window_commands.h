// The window's own actions: minimise, zoom (maximised on and off) and close.
// The workbench's handler passes them here for its window.
#pragma once

#include <QPointer>
#include <QQuickWindow>

#include "commands/action_handler.h"

namespace lumivore::commands {

class WindowCommands : public ActionHandler {
 public:
  explicit WindowCommands(QQuickWindow* window) : window_(window) {}

  // Takes Minimize, Zoom and CloseWindow; nothing once the window is gone.
  bool handle_action(const Action& action) override;

 private:
  QPointer<QQuickWindow> window_;
};

}  // namespace lumivore::commands
