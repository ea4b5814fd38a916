// When the Store tells its observers that something changed: status
// changes at once; data changes at once before the first scan has finished
// and at most once every 2 s afterwards.
#pragma once

#include <chrono>
#include <cstdint>

#include "store/shared.h"

namespace lumivore::store {

inline constexpr std::chrono::seconds kNotifyGap{2};

// Only whether a scan runs, its done count and the first-scan flag count.
bool scan_status_changed(const ScanStatus& before, const ScanStatus& after);

struct NotifyInput {
  std::chrono::steady_clock::duration since_last_notify;
  bool status_changed = false;
  std::uint64_t generation = 0;
  std::uint64_t seen_generation = 0;
  bool first_scan_done = false;
};

struct NotifyDecision {
  bool notify = false;
  std::uint64_t seen_generation = 0;

  friend bool operator==(const NotifyDecision&, const NotifyDecision&) = default;
};

NotifyDecision decide_notify(const NotifyInput& in);

}  // namespace lumivore::store
