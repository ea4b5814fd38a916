/*
 * Maps a purpose to its variant index, or to -1 when there is none.
 */
#include "views/view_events.h"

namespace lumivore::shell {

int purpose_kind(const std::optional<AiSetupPurpose>& purpose) {
  if (!purpose) return -1;
  return static_cast<int>(purpose->index());
}

}  // namespace lumivore::shell
