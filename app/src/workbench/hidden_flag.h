// What hiding or showing the open session writes as the user's flag.
#pragma once

#include <optional>

#include "model/queries.h"

namespace lumivore::workbench {

// Hidden when the user said so, or when unsaid and the session was started
// by a script.
bool is_hidden(const lumivore_core::model::SessionInfo& session);

// The flag that turns the session over: a shown session is hidden; a hidden
// one is shown by removing the flag, or, when a script started it, by an
// explicit false.
std::optional<bool> toggled_hidden_flag(const lumivore_core::model::SessionInfo& session);

}  // namespace lumivore::workbench
