// Test helper: the delta of a whole main session as a parse from the start
// would give it, with a made-up log path; tests add messages and calls.
#pragma once

#include <cstdint>
#include <string>

#include "model.h"

namespace lumivore_core::testing {

inline model::FileDelta session_delta(model::Agent agent, std::string key, std::string project,
                                      std::int64_t created, std::int64_t updated) {
  model::FileDelta d;
  d.agent = agent;
  d.path = "/logs/" + key + ".jsonl";
  d.key = std::move(key);
  d.native_id = std::string(model::native_id_of(d.key));
  d.kind = model::SessionKind::Main;
  d.project_path = std::move(project);
  d.created_at = created;
  d.updated_at = updated;
  d.size = 100;
  d.offset = 100;
  d.full_replace = true;
  return d;
}

}  // namespace lumivore_core::testing
