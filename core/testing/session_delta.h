// Test helpers: the delta of a whole main session as a parse from the start
// would give it, with a made-up log path, and the model calls tests add.
#pragma once

#include <cstdint>
#include <string>

#include "model/model.h"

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

// The token counts of one model call.
struct CallTokens {
  std::int64_t input = 0;
  std::int64_t output = 0;
  std::int64_t cache_write_5m = 0;
  std::int64_t cache_write_1h = 0;
  std::int64_t cache_read = 0;
  std::int64_t reasoning = 0;
};

inline void add_call(model::FileDelta& d, std::string dedup_key, std::int64_t ts, std::string model, CallTokens t,
                     std::string effort = "") {
  model::UsageRow u;
  u.dedup_key = std::move(dedup_key);
  u.ts = ts;
  u.model = std::move(model);
  u.effort = std::move(effort);
  u.input = t.input;
  u.output = t.output;
  u.cache_write_5m = t.cache_write_5m;
  u.cache_write_1h = t.cache_write_1h;
  u.cache_read = t.cache_read;
  u.reasoning = t.reasoning;
  d.usage.push_back(std::move(u));
}

}  // namespace lumivore_core::testing
