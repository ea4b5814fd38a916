// Delivers an action in a window: from the focused item outwards through the
// enclosing key scopes to the first handler that takes it, then to the
// application's handlers, else nowhere. Keys, the menu bar and popup menus
// all come through here.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>

#include <span>
#include <vector>

#include "commands/action.h"
#include "commands/action_handler.h"
#include "style/styles.h"

namespace lumivore::commands {

class KeyScope;

// The application-wide handlers, installed once at start-up; null before
// (and in tests that want none).
void set_application_handler(ActionHandler* handler);
ActionHandler* application_handler();

// The key scopes from `item` outwards, innermost first.
std::vector<KeyScope*> enclosing_scopes(QQuickItem* item);

// Where dispatch starts in `window`: the active focus item, else the
// outermost key scope of the content (the workbench's root).
QQuickItem* dispatch_origin(QQuickWindow* window);

// Offers the action to each handler in order, then to `fallback`. True when
// one took it.
bool offer(std::span<ActionHandler* const> handlers, ActionHandler* fallback, const Action& action);

// The window dispatch. A null window reaches only the application handlers.
bool dispatch(QQuickWindow* window, const Action& action);

}  // namespace lumivore::commands
