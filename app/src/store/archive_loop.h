// The "archiver" thread's loop: after the first scan, a sync of the archive
// every five minutes, or within about a second of a request.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

#include "archive/archive.h"
#include "base/error.h"
#include "store/loop_clock.h"
#include "store/shared.h"

namespace lumivore::shell {

struct ArchiveTiming {
  std::chrono::milliseconds poll{1000};       // between looks at the first scan and the request flag
  std::chrono::milliseconds interval{300000};  // between syncs without a request
};

struct ArchiveLoopDeps {
  std::function<lumivore_core::Result<lumivore_core::archive::SyncStats>()> sync;
  std::function<void()> return_memory = [] {};
};

// One sync and its publication.
void sync_once(store::Shared& shared, const ArchiveLoopDeps& deps, const LoopClock& clock);

// Never returns unless `stop` is requested (tests only).
void archive_loop(store::Shared& shared, const ArchiveLoopDeps& deps, const ArchiveTiming& timing = {},
                  const LoopClock& clock = {}, std::stop_token stop = {});

}  // namespace lumivore::shell
