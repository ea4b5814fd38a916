// The edit menu's commands, run on the window's focused text input.
#pragma once

#include <QKeySequence>
#include <QQuickWindow>

#include "commands/menu_bar.h"

namespace lumivore::commands {

// The key the text inputs bind to the command on this desktop.
QKeySequence::StandardKey edit_command_key(EditCommand command);

// Calls the focused item's method of that name (undo, redo, cut, copy,
// paste, selectAll); true when there was an input to take it.
bool run_edit_command(QQuickWindow* window, EditCommand command);

}  // namespace lumivore::commands
