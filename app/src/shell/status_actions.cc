/*
 * Adds an entry to the menu with the given text and enabled state, and sets a shortcut only when
 * one is given.
 */
#include "shell/status_actions.h"

namespace lumivore::shell {

QAction* add_status_action(QMenu& menu, const QString& text, bool enabled,
                           const std::optional<QKeySequence>& accelerator) {
  QAction* action = menu.addAction(text);
  action->setEnabled(enabled);
  if (accelerator) action->setShortcut(*accelerator);
  return action;
}

}  // namespace lumivore::shell
