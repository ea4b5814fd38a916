// Watches the agents' log roots with inotify on a thread of its own and
// reports every change below them. A directory root is watched with every
// directory under it, new ones included ("globalStorage" without its
// subdirectories); a file root through its parent directory, limited to
// its name and its "-wal" file; a missing root through its nearest
// existing ancestor until it appears.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumivore::shell {

struct WatchEvent {
  enum class Kind { Access, Metadata, Modify, Create, Remove, Rename, Overflow, Other };
  Kind kind = Kind::Other;
  std::vector<std::filesystem::path> paths;
};

std::string_view kind_name(WatchEvent::Kind kind);
// The kind of an inotify event mask.
WatchEvent::Kind kind_of_mask(std::uint32_t mask);

class InotifyWatcher {
 public:
  using Callback = std::function<void(const WatchEvent&)>;

  // The callback runs on the watcher's thread, one event at a time. Roots
  // that cannot be watched (no watch left, no permission) are skipped.
  static lumivore_core::Result<std::unique_ptr<InotifyWatcher>> start(std::vector<std::filesystem::path> roots,
                                                                      Callback callback);
  ~InotifyWatcher();
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

 private:
  struct State;
  explicit InotifyWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace lumivore::shell
