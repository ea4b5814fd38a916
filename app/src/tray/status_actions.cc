/*
 * Adds plain, optionally disabled actions to a menu, either appended with an optional shortcut or
 * inserted before a given action.
 */
#include "tray/status_actions.h"

namespace lumivore::shell {

QAction* add_status_action(QMenu& menu, const QString& text, bool enabled,
                           const std::optional<QKeySequence>& accelerator) {
  // A null before makes insertAction append at the end.
  QAction* action = insert_status_action(menu, nullptr, text, enabled);
  if (accelerator) action->setShortcut(*accelerator);
  return action;
}

QAction* insert_status_action(QMenu& menu, QAction* before, const QString& text, bool enabled) {
  auto* action = new QAction(text, &menu);  // owned by the menu
  action->setEnabled(enabled);
  menu.insertAction(before, action);
  return action;
}

}  // namespace lumivore::shell
