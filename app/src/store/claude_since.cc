/*
 * Copies from the guarded Claude record, under its lock, either the readings from a given time on
 * or the newest reading's time, each together with the fetch status.
 */
#include "store/claude_since.h"

#include <algorithm>

namespace lumivore::store {

using lumivore_core::quota::claude::Reading;

ClaudeSince claude_since(Guarded<ClaudeRecord>& claude, std::int64_t since_ms) {
  return claude.with([&](const ClaudeRecord& record) {
    // A binary search that assumes the readings ascend by week.ts; with 10, 20, 30 and since_ms
    // 20, the copy starts at 20.
    const auto first = std::partition_point(record.readings.begin(), record.readings.end(),
                                            [&](const Reading& r) { return r.week.ts < since_ms; });
    return ClaudeSince{std::vector<Reading>(first, record.readings.end()), record.status};
  });
}

ClaudeLatest claude_latest(Guarded<ClaudeRecord>& claude) {
  return claude.with([](const ClaudeRecord& record) {
    ClaudeLatest latest{std::nullopt, record.status};
    if (!record.readings.empty()) latest.ts = record.readings.back().week.ts;
    return latest;
  });
}

}  // namespace lumivore::store
