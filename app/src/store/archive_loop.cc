/*
 * Runs archive syncs on the archiver thread and publishes each outcome into the shared archive
 * status. archive_loop waits for the first scan, then repeats sync_once, pausing between syncs
 * until the interval passes or the sync_now flag is found set. sync_once sets the running flag
 * around the injected sync and bumps the shared state after recording the result.
 */
#include "store/archive_loop.h"

namespace lumivore::shell {

void sync_once(store::Shared& shared, const ArchiveLoopDeps& deps, const LoopClock& clock) {
  shared.archive.with([](store::ArchiveStatus& status) { status.running = true; });
  auto outcome = deps.sync();
  deps.return_memory();
  const std::int64_t ended_ms = clock.now_ms();
  shared.archive.with([&](store::ArchiveStatus& status) {
    status.running = false;
    status.last_sync_ms = ended_ms;
    if (outcome) {
      status.stats = outcome.value();
      status.error.reset();
      // The logs it could not archive wait for the next sync; until then
      // the first says why.
      if (const auto& failures = outcome->failures; !failures.empty()) {
        status.error = failures.front().file + ": " + failures.front().reason;
        if (outcome->failures_total > 1) {
          // With failures_total of 3, the error reads "file: reason (and 2 more)".
          status.error->append(" (and " + std::to_string(outcome->failures_total - 1) + " more)");
        }
      }
    } else {
      status.error = outcome.error().to_string();
    }
  });
  shared.bump();
}

void archive_loop(store::Shared& shared, const ArchiveLoopDeps& deps, const ArchiveTiming& timing,
                  const LoopClock& clock, std::stop_token stop) {
  while (!shared.scan.with([](const store::ScanStatus& status) { return status.first_scan_done; })) {
    if (stop.stop_requested()) return;
    clock.sleep(timing.poll);
  }
  while (!stop.stop_requested()) {
    sync_once(shared, deps, clock);
    const Instant synced = clock.now();
    while (!stop.stop_requested()) {
      if (clock.now() - synced >= timing.interval) break;
      // exchange clears the flag as it reads it, so one request causes one extra sync.
      if (shared.sync_now.exchange(false)) break;
      clock.sleep(timing.poll);
    }
  }
}

}  // namespace lumivore::shell
