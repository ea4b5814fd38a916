/*
 * Tests the scanner loop and the archive loop with a fake time source that records each sleep.
 * Each scan or sync is scripted through a callback that also requests the stop after a set count.
 * The loop checks the stop right after a scan, so n scans record at most n − 1 waits, and the
 * expected sleep lists reflect that. Expectations cover sleep lengths, the published status and
 * the shared generation.
 */
#include "store/scan_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <vector>

#include "store/archive_loop.h"
#include "store/loop_test_clock.h"

namespace lumivore::shell {
namespace {

using namespace std::chrono_literals;
using lumivore_core::Error;
using lumivore_core::Result;
using lumivore_core::scan::ScanStats;

store::Shared make_shared() { return store::Shared({}, {}); }

// discovered is fixed at 3. Only parsed decides whether a scan bumps the generation and returns
// memory.
ScanStats parsed(std::uint64_t files) {
  ScanStats stats;
  stats.discovered = 3;
  stats.parsed = files;
  return stats;
}

// Runs the loop until `scans` scans have run; `each` sees the scan's number
// (from 0) before it returns.
struct ScanRun {
  store::Shared shared = make_shared();
  testing::FakeTime time;
  std::stop_source stop;
  int scans = 0;

  void run(int limit, Receiver<Wake>* wake, const std::function<Result<ScanStats>(int)>& each,
           ScanLoopDeps deps = {}, ScanTiming timing = {}) {
    // Each scan reports progress (0, 1) once before its result, so every scan adds one bump. The
    // stop is requested on the limit'th scan.
    deps.scan = [&, limit](const lumivore_core::scan::Progress& progress) {
      progress(0, 1);
      const int n = scans++;
      auto out = each(n);
      if (scans == limit) stop.request_stop();
      return out;
    };
    scan_loop(shared, deps, wake, timing, time.clock(), stop.get_token());
  }
};

TEST(ScanLoop, WithoutAWatcherScansTwoSecondsApart) {
  ScanRun run;
  run.run(3, nullptr, [](int) { return Result<ScanStats>(parsed(0)); });
  EXPECT_EQ(run.scans, 3);
  // Three scans give two 2 s pauses. There is none after the last, because the stop is seen first.
  EXPECT_EQ(run.time.sleeps, (std::vector<Span>{2s, 2s}));
}

TEST(ScanLoop, AClosedWakeChannelActsAsNoWatcher) {
  ScanRun run;
  auto [tx, rx] = make_channel<Wake>();
  { Sender<Wake> gone = std::move(tx); }
  run.run(2, &rx, [](int) { return Result<ScanStats>(parsed(0)); });
  EXPECT_EQ(run.time.sleeps, (std::vector<Span>{2s}));
}

TEST(ScanLoop, RescansAfterAQuietPeriod) {
  ScanRun run;
  auto [tx, rx] = make_channel<Wake>();
  ScanTiming timing;
  // The 20 ms quiet period times out on the real clock, so the second scan starts with no fake
  // sleep.
  timing.quiet_rescan = 20ms;
  run.run(2, &rx, [](int) { return Result<ScanStats>(parsed(0)); }, {}, timing);
  EXPECT_EQ(run.scans, 2);
  EXPECT_TRUE(run.time.sleeps.empty());  // no debounce: nothing woke it
}

TEST(ScanLoop, BurstsOfWakeUpsGiveOneScanAndStartsStayASecondApart) {
  struct Case {
    Span scan_takes;
    std::vector<Span> sleeps;
  };
  // Ten wake-ups during the first scan give one 300 ms debounce, a drain, then a top-up to 1 s
  // since the start. A 0 ms scan adds 700 ms, a 500 ms scan adds 200 ms, and a 2 s scan adds
  // nothing.
  for (const Case& c : {Case{0ms, {300ms, 700ms}}, Case{500ms, {300ms, 200ms}}, Case{2s, {300ms}}}) {
    ScanRun run;
    auto [tx, rx] = make_channel<Wake>();
    run.run(2, &rx, [&](int n) {
      if (n == 0) {
        run.time.now += c.scan_takes;
        for (int i = 0; i < 10; ++i) tx.send(Wake{});
      }
      return Result<ScanStats>(parsed(0));
    });
    EXPECT_EQ(run.scans, 2);
    EXPECT_EQ(run.time.sleeps, c.sleeps) << "scan took " << c.scan_takes.count();
    // The drain left nothing behind.
    EXPECT_EQ(rx.drain(), 0u);
  }
}

TEST(ScanLoop, AFailedScanKeepsTheStatsAndTheNextSuccessClearsTheError) {
  ScanRun run;
  std::vector<store::ScanStatus> seen;
  run.run(4, nullptr, [&](int n) -> Result<ScanStats> {
    // Captured as each scan starts, after its progress report, so seen[n] shows the outcome of
    // scan n − 1.
    seen.push_back(run.shared.scan.copy());
    if (n == 1) return lumivore_core::fail(Error("disk gone").context("scan"));
    return parsed(n == 0 ? 2 : 0);
  });
  const store::ScanStatus last = run.shared.scan.copy();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FALSE(seen[0].first_scan_done);
  EXPECT_TRUE(seen[0].scanning);  // the progress report came first
  // Scan 1 failed: its error shows beside scan 0's stats and the first-scan flag.
  EXPECT_EQ(seen[2].error, "scan: disk gone");
  EXPECT_EQ(seen[2].stats, parsed(2));
  EXPECT_TRUE(seen[2].first_scan_done);
  // Scan 2 succeeded, which cleared the error, and its zero-parse stats replaced the old ones.
  EXPECT_EQ(seen[3].error, std::nullopt);
  EXPECT_EQ(seen[3].stats, parsed(0));
  EXPECT_FALSE(last.scanning);
  // Four progress reports and one scan that parsed files.
  EXPECT_EQ(run.shared.generation.load(), 1u + 4u + 1u);
}

TEST(ScanLoop, MemoryGoesBackAfterThePublicationWithNoLockHeld) {
  ScanRun run;
  bool lock_held = false;
  std::vector<bool> held_during_return;
  std::vector<store::ScanStatus> status_during_return;
  ScanLoopDeps deps;
  deps.with_scan_lock = [&](const std::function<void()>& body) {
    lock_held = true;
    body();
    lock_held = false;
  };
  deps.return_memory = [&] {
    held_during_return.push_back(lock_held);
    status_during_return.push_back(run.shared.scan.copy());  // would block if the status lock were held
  };
  run.run(2, nullptr, [&](int n) {
    EXPECT_TRUE(lock_held);
    return Result<ScanStats>(parsed(n == 0 ? 1 : 0));
  }, deps);
  // Scan 1 parsed nothing, so return_memory ran once, after the lock wrapper had returned.
  ASSERT_EQ(held_during_return, std::vector<bool>{false});  // only the scan that parsed files
  EXPECT_FALSE(status_during_return[0].scanning);
  // The status seen from inside return_memory is already the published one.
  EXPECT_EQ(status_during_return[0].stats, parsed(1));
}

struct ArchiveRun {
  store::Shared shared = make_shared();
  testing::FakeTime time;
  std::stop_source stop;
  std::vector<Instant> sync_starts;

  void run(int limit, const std::function<Result<lumivore_core::archive::SyncStats>(int)>& each) {
    ArchiveLoopDeps deps;
    // Records the fake time at each sync start, checks that the running flag is set during the
    // sync, and requests the stop at the limit'th sync.
    deps.sync = [&, limit] {
      sync_starts.push_back(time.now);
      const int n = static_cast<int>(sync_starts.size()) - 1;
      EXPECT_TRUE(shared.archive.copy().running);
      auto out = each(n);
      if (static_cast<int>(sync_starts.size()) == limit) stop.request_stop();
      return out;
    };
    archive_loop(shared, deps, {}, time.clock(), stop.get_token());
  }
};

lumivore_core::archive::SyncStats synced(std::uint64_t archived) {
  lumivore_core::archive::SyncStats stats;
  stats.archived = archived;
  return stats;
}

TEST(ArchiveLoop, WaitsForTheFirstScanThenHonoursARequestMadeBefore) {
  ArchiveRun run;
  run.shared.sync_now = true;  // asked for before the first scan
  run.time.on_sleep = [&] {
    // first_scan_done is set during the third recorded sleep, and the first sync is expected at 3
    // s, so no sync runs before the first scan is marked done.
    if (run.time.sleeps.size() == 3) run.shared.scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
  };
  run.run(2, [](int) { return Result<lumivore_core::archive::SyncStats>(synced(1)); });
  ASSERT_EQ(run.sync_starts.size(), 2u);
  EXPECT_EQ(run.sync_starts[0], Instant{} + 3s);
  // A sync_now made before the first scan still earns a second sync at the same instant, and is
  // cleared afterwards.
  EXPECT_EQ(run.sync_starts[1], run.sync_starts[0]);  // the request gives a second sync right after
  EXPECT_FALSE(run.shared.sync_now.load());
}

TEST(ArchiveLoop, ARequestDuringASyncGivesASecondSyncAndOtherwiseEveryFiveMinutes) {
  ArchiveRun run;
  run.shared.scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
  run.run(3, [&](int n) -> Result<lumivore_core::archive::SyncStats> {
    // A request during sync 0 gives sync 1 at once. Sync 1 fails, and sync 2 comes 300 s later and
    // clears the error.
    if (n == 0) run.shared.sync_now = true;
    if (n == 1) return lumivore_core::fail(Error("locked").context("archive"));
    return synced(4);
  });
  ASSERT_EQ(run.sync_starts.size(), 3u);
  EXPECT_EQ(run.sync_starts[1], run.sync_starts[0]);
  EXPECT_EQ(run.sync_starts[2] - run.sync_starts[1], 300s);
  const store::ArchiveStatus status = run.shared.archive.copy();
  EXPECT_FALSE(status.running);
  EXPECT_EQ(status.stats, synced(4));
  EXPECT_EQ(status.error, std::nullopt);
  // Sync 2's time, 300,000 ms past the fake wall clock's start.
  EXPECT_EQ(status.last_sync_ms, 1'700'000'000'000 + 300'000);
  // The generation is expected to rise by one per sync, on top of its starting value.
  EXPECT_EQ(run.shared.generation.load(), 1u + 3u);
}

TEST(ArchiveLoop, LogsASyncCouldNotArchiveShowAsItsError) {
  ArchiveRun run;
  run.shared.scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
  lumivore_core::archive::SyncStats full = synced(1);
  full.failures = {{"/l/a.jsonl", "database or disk is full"}, {"/l/b.jsonl", "database or disk is full"}};
  // Two failures are listed out of three in total. The error shows the first and "(and 2 more)",
  // which is failures_total − 1.
  full.failures_total = 3;
  run.run(1, [&](int) { return Result<lumivore_core::archive::SyncStats>(full); });
  const store::ArchiveStatus status = run.shared.archive.copy();
  EXPECT_EQ(status.stats, full);
  EXPECT_EQ(status.error, "/l/a.jsonl: database or disk is full (and 2 more)");
}

TEST(ArchiveLoop, AFailedSyncKeepsTheStats) {
  ArchiveRun run;
  run.shared.scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
  std::optional<store::ArchiveStatus> after_failure;
  run.run(3, [&](int n) -> Result<lumivore_core::archive::SyncStats> {
    // Taken when sync 2 starts, so it shows sync 1's failure next to sync 0's stats.
    if (n == 2) after_failure = run.shared.archive.copy();
    if (n == 1) return lumivore_core::fail(Error("locked").context("archive"));
    return synced(2);
  });
  ASSERT_TRUE(after_failure);
  EXPECT_EQ(after_failure->error, "archive: locked");
  EXPECT_EQ(after_failure->stats, synced(2));
}

}  // namespace
}  // namespace lumivore::shell
