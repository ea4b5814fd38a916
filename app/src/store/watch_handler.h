// What of the watcher's events wakes the scanner: changes to the logs,
// not reads, metadata-only changes or SQLite's own "-shm" files.
#pragma once

#include <string>

#include "store/channel.h"
#include "store/inotify_watcher.h"

namespace lumivore::shell {

bool event_wakes(const WatchEvent& event);

// LUMIVORE_DEBUG_WATCH is present (an empty value too).
bool watch_debug_enabled();

// "[watch] " with the event's kind and its paths.
std::string watch_debug_line(const WatchEvent& event);

class WatchHandler {
 public:
  // `debug`: LUMIVORE_DEBUG_WATCH is present.
  WatchHandler(Sender<Wake> scan_wake, bool debug) : scan_wake_(std::move(scan_wake)), debug_(debug) {}
  void handle_event(const WatchEvent& event) const;

 private:
  Sender<Wake> scan_wake_;
  bool debug_;
};

}  // namespace lumivore::shell
