// When the status item asks for its figures: at once, then at each new
// minute of the local clock or new seen generation, never two at a time.
#pragma once

#include <cstdint>
#include <optional>

#include "app_state/perf.h"

namespace lumivore::tray {

// Swimming is on under auto while activity is this recent.
inline constexpr std::int64_t kSwimActivityMs = 90'000;

bool swim_decision(perf::Swim mode, bool reduce_motion, std::int64_t now_ms, std::int64_t latest_activity_ms);

struct StatusRequest {
  std::uint64_t generation = 0;
  int minute = 0;
};

class StatusRequests {
 public:
  // A request to send, marked outstanding; none when one is outstanding or
  // nothing changed since the last applied reply.
  std::optional<StatusRequest> next(std::uint64_t generation, int minute);
  // A failed or cancelled reply keeps the stamps, so the next tick asks again.
  void replied(const StatusRequest& request, bool ok);

  bool outstanding() const { return outstanding_; }

 private:
  std::uint64_t generation_ = 0;
  int minute_ = 99;  // no minute has it, so the first tick asks
  bool outstanding_ = false;
};

}  // namespace lumivore::tray
