// The fixed key map and the keystroke notation it is written in
// ("shift-alt-cmd-x"), mapped to Linux keys: cmd is Ctrl, alt is Alt and the
// notation's "ctrl" is Meta.
#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

#include <optional>
#include <span>
#include <string_view>

#include "commands/action.h"
#include "style/styles.h"

namespace lumivore::commands {

struct KeyBinding {
  std::string_view keystroke;
  ActionKind action;
  // None: global, a binding of the menu bar or the window.
  std::optional<style::KeyContext> context;
};

// The bindings in the order they are added. "alt-cmd-h" (HideOthers) is not
// among them: nothing on Linux hides the other applications.
std::span<const KeyBinding> key_bindings();

// The keystroke bound to `action`, if any.
std::optional<std::string_view> keystroke_of(ActionKind action);

// A keystroke text as a Qt key combination. Parts are split at "-"; the last
// key part wins, modifiers only give key 0, a name Qt does not know gives
// none. Keys are matched as written: no layout remapping.
std::optional<QKeyCombination> parse_keystroke(std::string_view text);

// A key event's key and modifiers in the same form: the keypad flag dropped,
// Backtab read as Shift+Tab and the keypad's Enter as Return.
QKeyCombination normalize_key(int key, Qt::KeyboardModifiers modifiers);

// The context binding of this keystroke, or for no context the global one.
std::optional<ActionKind> bound_action(QKeyCombination keystroke, std::optional<style::KeyContext> context);

// Resolves along the focus path, innermost context first, then the global
// bindings.
std::optional<ActionKind> resolve_keystroke(QKeyCombination keystroke,
                                            std::span<const style::KeyContext> contexts_innermost_first);

// How a keystroke text reads in a menu, as Qt shows it ("Ctrl+Shift+E").
QString shortcut_text(std::string_view keystroke);

}  // namespace lumivore::commands
