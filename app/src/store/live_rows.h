// The "live" rows of the status item and the dashboard: recent sessions
// folded into one row per project and agent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/agent.h"
#include "model/queries.h"

namespace lumivore::dashboard {

inline constexpr char kNoProject[] = "(无项目)";

struct LiveRow {
  std::string label;        // the project's name, or kNoProject
  std::string session_key;  // of the group's newest session
  std::int64_t last_active = 0;  // epoch ms
  std::int64_t tokens = 0;
  lumivore_core::model::Agent agent = lumivore_core::model::Agent::Claude;

  friend bool operator==(const LiveRow&, const LiveRow&) = default;
};

// One row per (label, agent), in the order each first appears in
// `sessions` (newest first, as the index lists them); tokens are summed.
std::vector<LiveRow> group_sessions_by_project(const std::vector<lumivore_core::index::LiveSession>& sessions);

}  // namespace lumivore::dashboard
