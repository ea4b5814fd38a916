/*
 * Maps the edit menu's commands to the desktop's standard keys, and runs a command by calling the
 * focused item's zero-argument method of the same name through Qt's meta-object system.
 */
#include "commands/edit_commands.h"

#include <QMetaObject>
#include <QQuickItem>

namespace lumivore::commands {

QKeySequence::StandardKey edit_command_key(EditCommand command) {
  switch (command) {
    case EditCommand::Undo: return QKeySequence::Undo;
    case EditCommand::Redo: return QKeySequence::Redo;
    case EditCommand::Cut: return QKeySequence::Cut;
    case EditCommand::Copy: return QKeySequence::Copy;
    case EditCommand::Paste: return QKeySequence::Paste;
    case EditCommand::SelectAll: return QKeySequence::SelectAll;
  }
  // Reached only for a value outside the six enumerators.
  return QKeySequence::UnknownKey;
}

bool run_edit_command(QQuickWindow* window, EditCommand command) {
  if (window == nullptr || window->activeFocusItem() == nullptr) return false;
  const char* method = "undo";
  switch (command) {
    case EditCommand::Undo: method = "undo"; break;
    case EditCommand::Redo: method = "redo"; break;
    case EditCommand::Cut: method = "cut"; break;
    case EditCommand::Copy: method = "copy"; break;
    case EditCommand::Paste: method = "paste"; break;
    case EditCommand::SelectAll: method = "selectAll"; break;
  }
  QQuickItem* focused = window->activeFocusItem();
  // Only text inputs have these methods; anything else has none to call.
  if (focused->metaObject()->indexOfMethod(QByteArray(method) + "()") < 0) return false;
  // invokeMethod's own success becomes the result.
  return QMetaObject::invokeMethod(focused, method);
}

}  // namespace lumivore::commands
