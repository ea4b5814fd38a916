/*
 * react_to_store reacts once for each new generation, and a generation never seen counts as new.
 * refresh_applies requires that both the selection and the shown detail still be the queried
 * session.
 */
#include "workbench/reload_rules.h"

namespace lumivore::workbench {

StoreReaction react_to_store(std::optional<std::uint64_t> seen_generation, std::uint64_t generation,
                             bool sessions_shown, bool session_open) {
  if (seen_generation == generation) return {};
  return StoreReaction{true, sessions_shown, !sessions_shown, session_open};
}

bool refresh_applies(const std::optional<std::string>& selected_key, const std::optional<std::string>& detail_key,
                     const std::string& queried_key) {
  return selected_key == queried_key && detail_key == queried_key;
}

}  // namespace lumivore::workbench
