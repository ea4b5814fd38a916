/*
 * The pinned state lives in process-wide atomics. pin_clock stores both readings before setting
 * the flag with release ordering, so a reader whose acquire load sees the flag also sees those
 * readings. advance_clock moves both stored readings by one step, and unpin_clock only clears the
 * flag, so the readers fall back to the system clocks.
 */
#include "format/clock.h"

#include <atomic>

#include "base/timefmt.h"

namespace lumivore::ui {
namespace {

// Read from any thread (jobs stamp their results), so plain atomics.
std::atomic<bool> pinned{false};
std::atomic<std::int64_t> pinned_wall_ms{0};
std::atomic<std::chrono::steady_clock::rep> pinned_steady{0};

}  // namespace

std::int64_t now_ms() {
  return pinned.load(std::memory_order_acquire) ? pinned_wall_ms.load(std::memory_order_relaxed)
                                                : lumivore_core::timefmt::now_ms();
}

std::chrono::steady_clock::time_point steady_now() {
  if (!pinned.load(std::memory_order_acquire)) return std::chrono::steady_clock::now();
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(pinned_steady.load()));
}

void pin_clock(std::int64_t wall_ms) {
  pinned_wall_ms.store(wall_ms);
  pinned_steady.store(std::chrono::steady_clock::now().time_since_epoch().count());
  pinned.store(true, std::memory_order_release);
}

void advance_clock(std::chrono::milliseconds step) {
  pinned_wall_ms.fetch_add(step.count());
  pinned_steady.fetch_add(std::chrono::duration_cast<std::chrono::steady_clock::duration>(step).count());
}

void unpin_clock() { pinned.store(false, std::memory_order_release); }

}  // namespace lumivore::ui
