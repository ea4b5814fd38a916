/*
 * Decides whether the tray sprite swims, and gates status requests to one in flight, sent only
 * when the generation or minute has moved past the last applied reply.
 */
#include "tray/tray_requests.h"

namespace lumivore::tray {

bool swim_decision(perf::Swim mode, bool reduce_motion, std::int64_t now_ms, std::int64_t latest_activity_ms) {
  switch (mode) {
    case perf::Swim::Never: return false;
    case perf::Swim::Always: return true;
    case perf::Swim::Auto: break;
  }
  return !reduce_motion && now_ms - latest_activity_ms < kSwimActivityMs;
}

std::optional<StatusRequest> StatusRequests::next(std::uint64_t generation, int minute) {
  if (outstanding_ || (generation == generation_ && minute == minute_)) return std::nullopt;
  outstanding_ = true;
  return StatusRequest{generation, minute};
}

void StatusRequests::replied(const StatusRequest& request, bool ok) {
  outstanding_ = false;
  if (!ok) return;
  // The stamps come from the request, so a change seen while it was outstanding still differs and
  // asks on the next tick.
  generation_ = request.generation;
  minute_ = request.minute;
}

}  // namespace lumivore::tray
