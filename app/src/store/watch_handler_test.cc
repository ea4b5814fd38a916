/*
 * Tests the inotify mask mapping, the wake filter, the debug output, and a real InotifyWatcher
 * over temporary directories. The Watched helper adds a marker directory to the roots. Under a
 * mutex, it records every path of each event that passes event_wakes. A test either waits for a
 * wake naming a path, or proves silence: it writes a new marker, then checks that nothing under
 * the target was recorded by the time the marker's wake arrives. forget clears the record between
 * steps, so earlier events cannot satisfy later checks.
 */
#include "store/watch_handler.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "testing/temp_env.h"

namespace lumivore::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = WatchEvent::Kind;
using lumivore_core::testing::append_file;
using lumivore_core::testing::read_file;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

TEST(WatchMask, InotifyMasksMapToKinds) {
  struct Case {
    std::uint32_t mask;
    Kind kind;
  };
  const Case cases[] = {
      {IN_ACCESS, Kind::Access},        {IN_OPEN, Kind::Access},
      {IN_CLOSE_NOWRITE, Kind::Access}, {IN_ATTRIB, Kind::Metadata},
      {IN_MODIFY, Kind::Modify},        {IN_CLOSE_WRITE, Kind::Modify},
      {IN_CREATE, Kind::Create},        {IN_CREATE | IN_ISDIR, Kind::Create},
      {IN_DELETE, Kind::Remove},        {IN_DELETE_SELF, Kind::Remove},
      {IN_MOVED_FROM, Kind::Rename},    {IN_MOVED_TO, Kind::Rename},
      {IN_MOVE_SELF, Kind::Rename},     {IN_Q_OVERFLOW, Kind::Overflow},
      {IN_IGNORED, Kind::Other},
  };
  // Combined bits such as IN_CREATE | IN_ISDIR still give Create; a failing mask prints in hex.
  for (const Case& c : cases) EXPECT_EQ(kind_of_mask(c.mask), c.kind) << std::hex << c.mask;
}

TEST(WatchHandler, Filter) {
  struct Case {
    const char* name;
    WatchEvent event;
    bool wakes;
  };
  const Case cases[] = {
      {"a log write", {Kind::Modify, {"/l/a.jsonl"}}, true},
      {"a read", {Kind::Access, {"/l/a.jsonl"}}, false},
      {"metadata only", {Kind::Metadata, {"/l/a.jsonl"}}, false},
      {"only -shm", {Kind::Modify, {"/d/index.db-shm"}}, false},
      {"-shm and a log", {Kind::Modify, {"/d/index.db-shm", "/l/a.jsonl"}}, true},
      {"-wal", {Kind::Modify, {"/d/state.vscdb-wal"}}, true},
      {"no path", {Kind::Modify, {}}, false},
      {"overflow", {Kind::Overflow, {}}, true},
      {"created", {Kind::Create, {"/l/new"}}, true},
      {"removed", {Kind::Remove, {"/l/old.jsonl"}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(event_wakes(c.event), c.wakes) << c.name;
    auto [tx, rx] = make_channel<Wake>();
    // A fresh handler with debug off gets a copy of the sender; draining the receiver gives the
    // number of Wakes sent, 1 or 0.
    WatchHandler(tx, false).handle_event(c.event);
    EXPECT_EQ(rx.drain(), c.wakes ? 1u : 0u) << c.name;
  }
}

TEST(WatchHandler, DebugLinesOnlyWithTheFlag) {
  const WatchEvent event{Kind::Modify, {"/l/a \"b\".jsonl", "/x"}};
  // The quotes inside the first path are escaped, and the paths are separated by commas.
  EXPECT_EQ(watch_debug_line(event), R"([watch] Modify ["/l/a \"b\".jsonl", "/x"])");
  auto [tx, rx] = make_channel<Wake>();
  ::testing::internal::CaptureStderr();
  WatchHandler(tx, false).handle_event(event);
  // Only the handler built with debug on writes, and it logs even an Access event that sends no
  // Wake.
  WatchHandler(tx, true).handle_event({Kind::Access, {"/r"}});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[watch] Access [\"/r\"]\n");

  lumivore_core::testing::ScopedEnv env;
  env.unset("LUMIVORE_DEBUG_WATCH");
  EXPECT_FALSE(watch_debug_enabled());
  // Presence alone turns debugging on, even with an empty value.
  env.set("LUMIVORE_DEBUG_WATCH", "");
  EXPECT_TRUE(watch_debug_enabled());
}

// The watcher over a temporary home, with the handler's filter; a test
// waits for a wake-up, or makes sure none comes by writing a marker file
// after the change and waiting for the marker's event.
class Watched {
 public:
  explicit Watched(std::vector<fs::path> roots, fs::path marker_dir) : marker_dir_(std::move(marker_dir)) {
    // The marker directory is watched together with the roots, so quiet_for can see its own
    // marker's event.
    roots.push_back(marker_dir_);
    fs::create_directories(marker_dir_);
    auto started = InotifyWatcher::start(std::move(roots), [this](const WatchEvent& event) {
      if (!event_wakes(event)) return;
      std::lock_guard lock(mu_);
      // This runs on the watcher's thread. Every path of a waking event is kept, and waiters are
      // notified to recheck.
      for (const auto& path : event.paths) woken_.push_back(path);
      cv_.notify_all();
    });
    EXPECT_TRUE(started) << started.error().to_string();
    if (started) watcher_ = std::move(started).value();
  }

  // Waits for a wake-up naming a path below `where`.
  bool wakes_for(const fs::path& where) {
    std::unique_lock lock(mu_);
    // Waits at most 20 seconds. The predicate also accepts a matching path recorded before the
    // wait began.
    return cv_.wait_for(lock, 20s, [&] { return seen_locked(where); });
  }

  // True when no wake-up below `where` came before the marker's.
  bool quiet_for(const fs::path& where) {
    // Each call uses a new marker name, so an earlier marker's record cannot end the wait.
    const fs::path marker = marker_dir_ / ("m" + std::to_string(++markers_));
    write_file(marker, "x");
    // The silence check relies on the change's events arriving before the marker's, which was
    // written later.
    if (!wakes_for(marker)) return false;
    std::lock_guard lock(mu_);
    return !seen_locked(where);
  }

  void forget() {
    std::lock_guard lock(mu_);
    woken_.clear();
  }

 private:
  bool seen_locked(const fs::path& where) const {
    for (const auto& path : woken_) {
      const auto rel = path.lexically_relative(where);
      // lexically_relative gives "." for the path itself, a path starting with ".." for one
      // outside, and empty when no relation can be formed. E.g. /h/logs/p/a.jsonl relative to
      // /h/logs is p/a.jsonl, which counts.
      if (!rel.empty() && *rel.begin() != "..") return true;
    }
    return false;
  }

  fs::path marker_dir_;
  int markers_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<fs::path> woken_;
  std::unique_ptr<InotifyWatcher> watcher_;
};

TEST(InotifyWatcher, WritesWakeReadsChmodAndShmDoNot) {
  TempDir home;
  const fs::path logs = home / ".claude" / "projects";
  write_file(logs / "p" / "a.jsonl", "{}\n");
  Watched w({logs}, home / "marker");

  // Appending modifies the file, a kind that wakes.
  append_file(logs / "p" / "a.jsonl", "{}\n");
  EXPECT_TRUE(w.wakes_for(logs / "p" / "a.jsonl"));
  w.forget();

  // A read, a chmod, which is metadata only, and a new -shm file must all pass without a wake
  // under logs.
  EXPECT_EQ(read_file(logs / "p" / "a.jsonl"), "{}\n{}\n");
  ::chmod((logs / "p" / "a.jsonl").c_str(), 0600);
  write_file(logs / "index.db-shm", "shm");
  EXPECT_TRUE(w.quiet_for(logs));
}

TEST(InotifyWatcher, NewSubdirectoriesAreWatched) {
  TempDir home;
  const fs::path logs = home / "sessions";
  fs::create_directories(logs);
  Watched w({logs}, home / "marker");
  fs::create_directories(logs / "2026" / "12");
  EXPECT_TRUE(w.wakes_for(logs / "2026"));
  // Let the watcher take the new directories in before writing below them.
  EXPECT_TRUE(w.quiet_for(home / "nothing"));
  w.forget();
  write_file(logs / "2026" / "12" / "rollout.jsonl", "{}\n");
  EXPECT_TRUE(w.wakes_for(logs / "2026" / "12" / "rollout.jsonl"));
}

// Creating the missing root wakes, and so does a log written into it.
void expect_watched_once_created(Watched& w, const fs::path& root) {
  fs::create_directories(root);
  EXPECT_TRUE(w.wakes_for(root));
  // The same round trip lets the watcher take in the newly created root before the write below it.
  EXPECT_TRUE(w.quiet_for(root.root_path() / "nothing"));
  w.forget();
  write_file(root / "s.jsonl", "{}\n");
  EXPECT_TRUE(w.wakes_for(root / "s.jsonl"));
}

TEST(InotifyWatcher, ARootCreatedLaterIsPickedUp) {
  TempDir home;
  const fs::path root = home / "later" / "deeper" / "logs";
  Watched w({root}, home / "marker");
  // A file written into an existing parent of the missing root must not wake.
  write_file(home / "later" / "unrelated.txt", "x");
  EXPECT_TRUE(w.quiet_for(home / "later" / "unrelated.txt"));
  expect_watched_once_created(w, root);
}

TEST(InotifyWatcher, ARemovedRootIsPickedUpAgainWhenItComesBack) {
  TempDir home;
  const fs::path root = home / ".codex" / "sessions";
  fs::create_directories(root);
  Watched w({root}, home / "marker");
  fs::remove_all(root);
  // The marker round trip lets the removal's events come through before the root is created again.
  EXPECT_TRUE(w.quiet_for(home / "nothing"));
  expect_watched_once_created(w, root);
}

TEST(InotifyWatcher, AFileRootIsWatchedByNameAndItsWal) {
  TempDir home;
  const fs::path db = home / "store" / "state.vscdb";
  write_file(db, "db");
  Watched w({db}, home / "marker");
  write_file(home / "store" / "sibling.txt", "x");
  // Only the file's own name and its -wal sibling wake; another file in the same directory does
  // not.
  EXPECT_TRUE(w.quiet_for(home / "store"));
  append_file(db.string() + "-wal", "wal");
  EXPECT_TRUE(w.wakes_for(home / "store" / "state.vscdb-wal"));
  w.forget();
  append_file(db, "more");
  EXPECT_TRUE(w.wakes_for(db));
}

TEST(InotifyWatcher, GlobalStorageWithoutItsSubdirectories) {
  TempDir home;
  const fs::path user = home / "Cursor" / "User";
  write_file(user / "globalStorage" / "sub" / "old.json", "{}");
  Watched w({user}, home / "marker");
  write_file(user / "globalStorage" / "sub" / "new.json", "{}");
  // Files inside globalStorage's subdirectories do not wake, while a file directly in
  // globalStorage does.
  EXPECT_TRUE(w.quiet_for(user));
  write_file(user / "globalStorage" / "state.vscdb", "db");
  EXPECT_TRUE(w.wakes_for(user / "globalStorage" / "state.vscdb"));
}

}  // namespace
}  // namespace lumivore::shell
