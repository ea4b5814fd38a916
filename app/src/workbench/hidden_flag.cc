/*
 * Works out whether a session is hidden and which flag value turns that over.
 */
#include "workbench/hidden_flag.h"

namespace lumivore::workbench {

bool is_hidden(const lumivore_core::model::SessionInfo& session) {
  return session.hidden.value_or(session.is_auto);
}

std::optional<bool> toggled_hidden_flag(const lumivore_core::model::SessionInfo& session) {
  // A session started by a script needs an explicit false, since with no flag it would stay
  // hidden.
  if (!is_hidden(session)) return true;
  if (session.is_auto) return false;
  return std::nullopt;
}

}  // namespace lumivore::workbench
