// The Claude readings a view asks for: the tail of the ascending list from
// a given time on, with the status of the last fetch.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quota/claude.h"
#include "store/shared.h"

namespace lumivore::store {

struct ClaudeSince {
  std::vector<lumivore_core::quota::claude::Reading> readings;
  ClaudeStatus status;
};

// Readings whose week window time is at or after `since_ms`.
ClaudeSince claude_since(Guarded<ClaudeRecord>& claude, std::int64_t since_ms);

struct ClaudeLatest {
  std::optional<std::int64_t> ts;  // the newest reading's week window time
  ClaudeStatus status;
};

ClaudeLatest claude_latest(Guarded<ClaudeRecord>& claude);

}  // namespace lumivore::store
