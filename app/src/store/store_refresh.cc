/*
 * One poll step: copies the scan status, runs scan_ended when a scan ends, and feeds the elapsed
 * time, the status change and both generations to decide_notify, keeping its result in
 * RefreshState.
 */
#include "store/store_refresh.h"

#include <utility>

namespace lumivore::store {

bool refresh(Shared& shared, RefreshState& state, std::chrono::steady_clock::time_point now,
             const std::function<void()>& scan_ended) {
  // Read before the status: a change published in between is seen next time.
  const std::uint64_t generation = shared.generation.load();
  ScanStatus scan = shared.scan.copy();
  const bool status_changed = scan_status_changed(state.scan, scan);
  // scan_ended may be empty; it is called only when it holds a target.
  if (state.scan.scanning && !scan.scanning && scan_ended) scan_ended();
  state.scan = std::move(scan);
  const NotifyDecision decision = decide_notify(
      {now - state.last_notify, status_changed, generation, state.seen_generation, state.scan.first_scan_done});
  state.seen_generation = decision.seen_generation;
  if (decision.notify) state.last_notify = now;
  return decision.notify;
}

}  // namespace lumivore::store
