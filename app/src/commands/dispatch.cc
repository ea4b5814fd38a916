#include "commands/dispatch.h"

#include <deque>

#include "commands/key_scope.h"

namespace lumivore::commands {
namespace {

// The one handler set the application installs; it outlives every window.
ActionHandler* g_application_handler = nullptr;

KeyScope* first_scope_below(QQuickItem* root) {
  std::deque<QQuickItem*> queue{root};
  while (!queue.empty()) {
    QQuickItem* item = queue.front();
    queue.pop_front();
    if (auto* scope = qobject_cast<KeyScope*>(item)) return scope;
    for (QQuickItem* child : item->childItems()) queue.push_back(child);
  }
  return nullptr;
}

}  // namespace

void set_application_handler(ActionHandler* handler) { g_application_handler = handler; }
ActionHandler* application_handler() { return g_application_handler; }

std::vector<KeyScope*> enclosing_scopes(QQuickItem* item) {
  std::vector<KeyScope*> out;
  for (; item != nullptr; item = item->parentItem()) {
    if (auto* scope = qobject_cast<KeyScope*>(item)) out.push_back(scope);
  }
  return out;
}

QQuickItem* dispatch_origin(QQuickWindow* window) {
  if (window == nullptr) return nullptr;
  // Focus outside every scope (the window's own content item, once the item
  // that held it went away) would reach only the application's handler.
  if (QQuickItem* focused = window->activeFocusItem(); focused != nullptr && !enclosing_scopes(focused).empty())
    return focused;
  return first_scope_below(window->contentItem());
}

bool offer(std::span<ActionHandler* const> handlers, ActionHandler* fallback, const Action& action) {
  for (ActionHandler* handler : handlers) {
    if (handler != nullptr && handler->handle_action(action)) return true;
  }
  return fallback != nullptr && fallback->handle_action(action);
}

bool dispatch(QQuickWindow* window, const Action& action) {
  std::vector<ActionHandler*> handlers;
  for (KeyScope* scope : enclosing_scopes(dispatch_origin(window))) handlers.push_back(scope->action_handler());
  return offer(handlers, g_application_handler, action);
}

}  // namespace lumivore::commands
