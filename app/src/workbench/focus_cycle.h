// Which column the pane keys move keyboard focus to.
#pragma once

#include <cstdint>
#include <optional>

#include "views/composition.h"

namespace lumivore::workbench {

enum class Pane : std::uint8_t { None = 0, Sidebar = 1, List = 2, Detail = 3, Journal = 4 };

// The sidebar, then the list and (with a session open) the detail on the
// sessions page, or the journal on its page; wrapping by `delta`. With no
// column focused, the first for +1 and the last for −1. None while the AI
// set-up dialog is open.
std::optional<Pane> next_pane(Pane focused, int delta, shell::WorkbenchPage page, bool session_open,
                              bool setup_dialog_open);

}  // namespace lumivore::workbench
