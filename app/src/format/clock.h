// The one clock of the application: every "now" it reads, wall and
// monotonic, comes from here, so tests and the screenshot tool can pin it.
#pragma once

#include <chrono>
#include <cstdint>

namespace lumivore::ui {

// Epoch milliseconds: the system clock, or the pinned time.
std::int64_t now_ms();
// The steady clock, or the instant it stood at when pinned (plus what
// `advance_clock` added since).
std::chrono::steady_clock::time_point steady_now();

// Freezes both clocks, the wall clock at `wall_ms`.
void pin_clock(std::int64_t wall_ms);
// Moves both pinned clocks forward.
void advance_clock(std::chrono::milliseconds step);
void unpin_clock();

// Pins the clock for its lifetime (a test's scope).
class PinnedClock {
 public:
  explicit PinnedClock(std::int64_t wall_ms) { pin_clock(wall_ms); }
  ~PinnedClock() { unpin_clock(); }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;
};

}  // namespace lumivore::ui
