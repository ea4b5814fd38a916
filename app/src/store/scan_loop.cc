/*
 * Runs the scanner thread's turns. Each turn notes its start, runs one scan under the scan lock
 * while progress goes to the shared status, publishes the outcome, then waits for the next turn.
 * Without a watcher, or once the wake channel is closed, turns are a fixed pause apart. With a
 * watcher, a wake-up is debounced, the backlog drained and the next start kept at least start_gap
 * after the last.
 */
#include "store/scan_loop.h"

#include <optional>
#include <utility>

namespace lumivore::shell {

using lumivore_core::Result;
using lumivore_core::scan::ScanStats;

void scan_progress(store::Shared& shared, std::uint64_t done, std::uint64_t total) {
  shared.scan.with([&](store::ScanStatus& status) {
    status.scanning = true;
    status.done = done;
    status.total = total;
  });
  // Every progress report bumps the generation, so readers see each step.
  shared.bump();
}

Instant scan_once(store::Shared& shared, const ScanLoopDeps& deps, const LoopClock& clock) {
  // Taken before the lock, so time spent waiting for the lock counts toward start_gap.
  const Instant started = clock.now();
  std::optional<Result<ScanStats>> outcome;
  deps.with_scan_lock([&] {
    outcome.emplace(deps.scan([&](std::uint64_t done, std::uint64_t total) { scan_progress(shared, done, total); }));
  });
  // If the lock wrapper never ran the body, the turn is published as a failure.
  if (!outcome) outcome.emplace(lumivore_core::fail("scan lock: the scan did not run"));

  const bool parsed = outcome->has_value() && outcome->value().parsed > 0;
  shared.scan.with([&](store::ScanStatus& status) {
    status.scanning = false;
    status.first_scan_done = true;
    // A failure keeps the previous stats and only sets the error.
    if (outcome->has_value()) {
      status.stats = outcome->value();
      status.error.reset();
    } else {
      status.error = outcome->error().to_string();
    }
  });
  // Memory goes back only after the status is out and every lock is free,
  // so a refresh on the UI thread never waits for a log checkpoint.
  if (parsed) {
    shared.bump();
    deps.return_memory();
  }
  return started;
}

void wait_for_next_scan(Receiver<Wake>* wake, Instant started, const ScanTiming& timing, const LoopClock& clock) {
  if (wake == nullptr) {
    clock.sleep(timing.no_watcher_pause);
    return;
  }
  // The deadline uses the real steady clock, not the loop clock. If now plus quiet_rescan would
  // overflow, it blocks with no deadline.
  const auto real_now = std::chrono::steady_clock::now();
  Wait outcome;
  if (std::chrono::steady_clock::time_point::max() - real_now <= timing.quiet_rescan) {
    outcome = wake->receive() ? Wait::Value : Wait::Closed;
  } else {
    outcome = wake->wait_until(real_now + timing.quiet_rescan).outcome;
  }
  switch (outcome) {
    case Wait::TimedOut:
      // No event for quiet_rescan, so scan again at once.
      return;
    case Wait::Closed:
      clock.sleep(timing.no_watcher_pause);
      return;
    case Wait::Value:
      break;
  }
  // A 500 ms scan plus the 300 ms debounce gives since_start of 800 ms, so a further 200 ms keeps
  // starts 1 s apart.
  clock.sleep(timing.debounce);
  wake->drain();
  const Span since_start = clock.now() - started;
  if (since_start < timing.start_gap) clock.sleep(timing.start_gap - since_start);
}

void scan_loop(store::Shared& shared, const ScanLoopDeps& deps, Receiver<Wake>* wake, const ScanTiming& timing,
               const LoopClock& clock, std::stop_token stop) {
  while (!stop.stop_requested()) {
    const Instant started = scan_once(shared, deps, clock);
    // Checked again so a stop requested during the scan ends the loop without waiting.
    if (stop.stop_requested()) return;
    wait_for_next_scan(wake, started, timing, clock);
  }
}

}  // namespace lumivore::shell
