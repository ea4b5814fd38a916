/*
 * Runs an inotify watch set for a list of roots on its own thread and turns kernel events into
 * WatchEvent callbacks. start opens a non-blocking inotify descriptor and an eventfd, places every
 * root, then starts the thread; the destructor writes to the eventfd and joins that thread.
 * State::watches maps each watch descriptor to a Watch record saying whether the directory is a
 * tree, which file names count and which missing roots wait for a name to appear. handle keeps
 * that map current as directories come and go, and after start returns it and place_root run only
 * on the watcher thread.
 */
#include "store/inotify_watcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "base/unique_fd.h"

namespace lumivore::shell {

namespace fs = std::filesystem;
using lumivore_core::Result;
using lumivore_core::UniqueFd;

std::string_view kind_name(WatchEvent::Kind kind) {
  switch (kind) {
    case WatchEvent::Kind::Access: return "Access";
    case WatchEvent::Kind::Metadata: return "Metadata";
    case WatchEvent::Kind::Modify: return "Modify";
    case WatchEvent::Kind::Create: return "Create";
    case WatchEvent::Kind::Remove: return "Remove";
    case WatchEvent::Kind::Rename: return "Rename";
    case WatchEvent::Kind::Overflow: return "Overflow";
    case WatchEvent::Kind::Other: return "Other";
  }
  return "Other";
}

// The checks run in a fixed order and the first match wins, so a mask with both IN_MODIFY and
// IN_CREATE reports Modify.
WatchEvent::Kind kind_of_mask(std::uint32_t mask) {
  using Kind = WatchEvent::Kind;
  if (mask & IN_Q_OVERFLOW) return Kind::Overflow;
  if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) return Kind::Modify;
  if (mask & IN_ATTRIB) return Kind::Metadata;
  if (mask & (IN_ACCESS | IN_OPEN | IN_CLOSE_NOWRITE)) return Kind::Access;
  if (mask & IN_CREATE) return Kind::Create;
  if (mask & (IN_DELETE | IN_DELETE_SELF)) return Kind::Remove;
  if (mask & (IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF)) return Kind::Rename;
  return Kind::Other;
}

namespace {

// Access events are not asked for: the scanner's own reads would flood the
// queue.
constexpr std::uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// What one watched directory stands for; one directory can serve several
// roots at once.
struct Watch {
  fs::path dir;
  bool tree = false;                             // every change below counts
  bool flat = false;                             // a tree without subdirectories
  std::set<std::string> files;                   // file roots in this directory
  std::map<std::string, std::vector<fs::path>> pending;  // next name -> missing roots
};

bool is_real_dir(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec)) || fs::is_directory(fs::status(path, ec));
}

}  // namespace

struct InotifyWatcher::State {
  UniqueFd inotify;
  UniqueFd stop;
  Callback callback;
  std::vector<fs::path> roots;
  std::map<int, Watch> watches;
  std::thread thread;

  // inotify returns the existing descriptor for a directory that is already watched, so the map
  // entry is reused with its flags, names and pending roots kept.
  Watch* watch_dir(const fs::path& dir) {
    const int wd = inotify_add_watch(inotify.get(), dir.c_str(), kMask);
    if (wd < 0) return nullptr;  // ENOSPC and the rest: the root is skipped
    Watch& watch = watches[wd];
    watch.dir = dir;
    return &watch;
  }

  void add_tree(const fs::path& dir) {
    Watch* watch = watch_dir(dir);
    if (watch == nullptr) return;
    watch->tree = true;
    // A directory named globalStorage is watched on its own; flat later stops handle from adding
    // its new subdirectories.
    if (dir.filename() == "globalStorage") {
      watch->flat = true;
      return;
    }
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind_ec;
      // Symlinked directories are skipped, so the recursion follows only real subdirectories.
      if (it->is_directory(kind_ec) && !it->is_symlink(kind_ec)) add_tree(it->path());
    }
  }

  // Returns whether the root exists now.
  bool place_root(const fs::path& root) {
    std::error_code ec;
    if (is_real_dir(root)) {
      add_tree(root);
      return true;
    }
    // An existing non-directory root is watched through its parent and matched by file name in
    // handle.
    if (fs::exists(root, ec)) {
      if (Watch* watch = watch_dir(root.parent_path())) watch->files.insert(root.filename().string());
      return true;
    }
    fs::path child = root;
    fs::path ancestor = root.parent_path();
    // Climbs to the nearest existing directory, with child one level below it as the next name to
    // wait for: for /a/b/c with only /a present, /a is watched and "b" is awaited.
    while (!ancestor.empty() && !is_real_dir(ancestor)) {
      // The filesystem root is its own parent, so reaching it without finding a directory gives
      // up.
      if (ancestor == ancestor.parent_path()) return false;
      child = ancestor;
      ancestor = ancestor.parent_path();
    }
    // A relative root can climb to an empty path, which has nothing to watch.
    if (ancestor.empty()) return false;
    Watch* watch = watch_dir(ancestor);
    if (watch == nullptr) return false;
    const std::string next = child.filename().string();
    // The next directory may have appeared before the watch was in place.
    if (child == root ? fs::exists(child, ec) : is_real_dir(child)) return place_root(root);
    // The root is filed under the awaited name; handle retries place_root when that name is
    // created or moved in.
    watch->pending[next].push_back(root);
    return false;
  }

  void emit(WatchEvent::Kind kind, std::vector<fs::path> paths) { callback(WatchEvent{kind, std::move(paths)}); }

  void handle(const inotify_event& event) {
    // Overflow events carry wd -1, so they are reported before the descriptor lookup.
    if (event.mask & IN_Q_OVERFLOW) {
      emit(WatchEvent::Kind::Overflow, {});
      return;
    }
    auto found = watches.find(event.wd);
    if (found == watches.end()) return;
    // IN_IGNORED means the kernel dropped this watch, so its record, pending roots included, is
    // erased.
    if (event.mask & IN_IGNORED) {
      const fs::path gone = found->second.dir;
      watches.erase(found);
      // A root that was removed is watched for again, so it is picked up
      // when it comes back.
      for (const fs::path& root : roots) {
        // Only roots that were this directory, or non-directory roots directly inside it, are
        // placed again.
        if (root == gone || (root.parent_path() == gone && !is_real_dir(root))) place_root(root);
      }
      return;
    }
    const std::string name = event.len > 0 ? std::string(event.name) : std::string();
    const fs::path dir = found->second.dir;
    const fs::path full = name.empty() ? dir : dir / name;
    const bool appeared = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;

    // Copies: placing roots below may add watches and move the map's nodes.
    const bool tree = found->second.tree;
    const bool flat = found->second.flat;
    bool relevant = tree;
    if (!relevant && !name.empty()) {
      const auto& files = found->second.files;
      // A root file's "-wal" companion also counts: for a root named state.db, both state.db and
      // state.db-wal match.
      const std::string base =
          name.ends_with("-wal") ? name.substr(0, name.size() - std::string_view("-wal").size()) : name;
      relevant = files.contains(name) || files.contains(base);
    }
    std::vector<fs::path> waiting;
    if (appeared && !name.empty()) {
      if (auto it = found->second.pending.find(name); it != found->second.pending.end()) {
        waiting = std::move(it->second);
        found->second.pending.erase(it);
      }
    }

    // A new subdirectory of a non-flat tree is watched with everything under it before the event
    // is emitted.
    if (appeared && tree && !flat && (event.mask & IN_ISDIR)) add_tree(full);
    if (relevant) emit(kind_of_mask(event.mask), {full});
    for (const fs::path& root : waiting) {
      // A waiting root is reported as created only if place_root now finds it; otherwise it has
      // been filed again under its next missing name.
      if (place_root(root)) emit(WatchEvent::Kind::Create, {root});
    }
  }

  void run() {
    // 64 KiB holds many events per read, and the alignment lets the bytes be read as inotify_event
    // records.
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    std::array<pollfd, 2> fds{{{inotify.get(), POLLIN, 0}, {stop.get(), POLLIN, 0}}};
    while (true) {
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any activity on the eventfd, which only the destructor writes, ends the thread without
      // reading inotify again.
      if (fds[1].revents != 0) return;
      const ssize_t got = ::read(inotify.get(), buffer.data(), buffer.size());
      if (got <= 0) {
        // The inotify descriptor is non-blocking, so EAGAIN after a wake-up that finds nothing
        // just polls again.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        handle(*event);
        // Each record is the fixed header plus len bytes of padded name, which gives the offset of
        // the next record.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
};

InotifyWatcher::InotifyWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

Result<std::unique_ptr<InotifyWatcher>> InotifyWatcher::start(std::vector<fs::path> roots, Callback callback) {
  auto state = std::make_unique<State>();
  state->inotify.reset(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!state->inotify) return lumivore_core::fail(std::string("inotify_init1: ") + std::strerror(errno));
  state->stop.reset(eventfd(0, EFD_CLOEXEC));
  if (!state->stop) return lumivore_core::fail(std::string("eventfd: ") + std::strerror(errno));
  state->callback = std::move(callback);
  state->roots = std::move(roots);
  for (const fs::path& root : state->roots) state->place_root(root);
  // The thread holds a raw pointer to State; the destructor joins the thread before state_ is
  // destroyed, so the pointer stays valid for the whole run.
  State* raw = state.get();
  state->thread = std::thread([raw] {
    pthread_setname_np(pthread_self(), "watcher");
    raw->run();
  });
  return std::unique_ptr<InotifyWatcher>(new InotifyWatcher(std::move(state)));
}

InotifyWatcher::~InotifyWatcher() {
  const std::uint64_t one = 1;
  (void)!::write(state_->stop.get(), &one, sizeof(one));
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace lumivore::shell
