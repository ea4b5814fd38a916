// The "scanner" thread's loop: one incremental scan, its outcome published
// in the shared record, then a wait for file events, a periodic rescan or,
// without a watcher, a short pause.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

#include "base/error.h"
#include "scan/job.h"
#include "store/channel.h"
#include "store/loop_clock.h"
#include "store/shared.h"

namespace lumivore::shell {

struct ScanTiming {
  std::chrono::milliseconds no_watcher_pause{2000};  // between scans without a watcher
  std::chrono::milliseconds quiet_rescan{60000};     // no event for this long: scan anyway
  std::chrono::milliseconds debounce{300};           // after a wake-up, before draining
  std::chrono::milliseconds start_gap{1000};         // scan starts at least this far apart
};

struct ScanLoopDeps {
  // One pass of the scanner with its progress callback.
  std::function<lumivore_core::Result<lumivore_core::scan::ScanStats>(const lumivore_core::scan::Progress&)> scan;
  // Hands memory back after a pass that parsed files; runs with no lock held.
  std::function<void()> return_memory = [] {};
  // Runs the pass while holding the advisory scan lock the command-line
  // scan takes too, so each waits its turn; by default no lock.
  std::function<void(const std::function<void()>&)> with_scan_lock = [](const std::function<void()>& body) { body(); };
};

// The progress callback: marks the scan running and bumps the generation.
void scan_progress(store::Shared& shared, std::uint64_t done, std::uint64_t total);

// One scan and its publication. Returns when the scan started.
Instant scan_once(store::Shared& shared, const ScanLoopDeps& deps, const LoopClock& clock);

// Waits for the next scan. `wake` is null without a watcher.
void wait_for_next_scan(Receiver<Wake>* wake, Instant started, const ScanTiming& timing, const LoopClock& clock);

// Never returns unless `stop` is requested (tests only); the stop is seen
// before and after each scan.
void scan_loop(store::Shared& shared, const ScanLoopDeps& deps, Receiver<Wake>* wake, const ScanTiming& timing = {},
               const LoopClock& clock = {}, std::stop_token stop = {});

}  // namespace lumivore::shell
