#include "store/notify_rule.h"

namespace lumivore::store {

bool scan_status_changed(const ScanStatus& before, const ScanStatus& after) {
  return before.scanning != after.scanning || before.done != after.done ||
         before.first_scan_done != after.first_scan_done;
}

NotifyDecision decide_notify(const NotifyInput& in) {
  const bool data_changed = in.generation != in.seen_generation;
  if (in.since_last_notify >= kNotifyGap) return {in.status_changed || data_changed, in.generation};
  if (in.status_changed) {
    // Before the first scan a data change is taken along; afterwards it
    // stays pending until the gap has passed.
    return {true, in.first_scan_done ? in.seen_generation : in.generation};
  }
  if (data_changed && !in.first_scan_done) return {true, in.generation};
  return {false, in.seen_generation};
}

}  // namespace lumivore::store
