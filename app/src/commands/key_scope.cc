/*
 * Catches key presses inside a view's area. The scope normalizes each key and looks for a binding
 * in its own context; when global keys are on, it falls back to the global bindings. A bound key
 * is dispatched from the window and accepted, while an unbound key is ignored so that Qt passes it
 * on to the enclosing item.
 */
#include "commands/key_scope.h"

#include <QKeyEvent>

#include "commands/dispatch.h"
#include "commands/key_map.h"

namespace lumivore::commands {

KeyScope::KeyScope(QQuickItem* parent) : QQuickItem(parent) {
  // As a focus scope, this item keeps track of which of its children holds focus. Turning off tab
  // focus means the scope itself never becomes a stop in the Tab chain.
  setFlag(ItemIsFocusScope);
  setActiveFocusOnTab(false);
}

void KeyScope::set_key_context(style::KeyContext context) {
  // Each setter returns early when the value is unchanged, so its change signal fires only on a
  // real change.
  if (context_ == context) return;
  context_ = context;
  Q_EMIT keyContextChanged();
}

void KeyScope::set_handler(QObject* handler) {
  if (handler_ == handler) return;
  handler_ = handler;
  Q_EMIT handlerChanged();
}

void KeyScope::set_global_keys(bool on) {
  if (global_keys_ == on) return;
  global_keys_ = on;
  Q_EMIT globalKeysChanged();
}

// The QPointer yields null once the handler object is destroyed. dynamic_cast then returns null
// for that case, for no handler, and for a QObject that does not implement ActionHandler.
ActionHandler* KeyScope::action_handler() const { return dynamic_cast<ActionHandler*>(handler_.data()); }

void KeyScope::keyPressEvent(QKeyEvent* event) {
  // Normalizing first lets Backtab with Shift match "shift-tab" and keypad Enter match "enter".
  const QKeyCombination keystroke = normalize_key(event->key(), event->modifiers());
  std::optional<ActionKind> action = bound_action(keystroke, context_);
  // Only a scope with globalKeys set tries the global bindings, and only after its own context has
  // found nothing.
  if (!action && global_keys_) action = bound_action(keystroke, std::nullopt);
  if (!action) {
    // Ignoring the event lets the parent item, and so the next scope outwards, try the same
    // keystroke.
    event->ignore();
    return;
  }
  // The action goes to dispatch() with the window rather than to this scope's handler, so the
  // scope that recognized the key is not necessarily the one that handles it; the tests show
  // Escape bound in Workbench reaching the workbench handler.
  dispatch(window(), Action::unit(*action));
  event->accept();
}

}  // namespace lumivore::commands
