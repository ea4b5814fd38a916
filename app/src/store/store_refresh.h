// The Store's once-a-second look at the shared record: its copy of the
// scan status, when it last notified and which generation it has taken in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "store/notify_rule.h"
#include "store/shared.h"

namespace lumivore::store {

struct RefreshState {
  ScanStatus scan;
  std::chrono::steady_clock::time_point last_notify;
  std::uint64_t seen_generation = 0;

  // Two seconds back, so the first refresh notifies at once.
  static RefreshState created_at(std::chrono::steady_clock::time_point now) {
    return {ScanStatus{}, now - kNotifyGap, 0};
  }
};

// One refresh. `scan_ended` runs when a scan has just finished (the memory
// trim). Returns whether the observers are to be notified.
bool refresh(Shared& shared, RefreshState& state, std::chrono::steady_clock::time_point now,
             const std::function<void()>& scan_ended);

}  // namespace lumivore::store
