/*
 * Table tests for the rules the Store leans on: when decide_notify notifies and which generation
 * it records, which scan status fields count as a change, how claude_since and claude_latest cut
 * the readings, and how set_settings and sync_archive_now touch the shared record, the channels
 * and the index layer's switched-off agents.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "index/agents_off.h"
#include "store/claude_since.h"
#include "store/notify_rule.h"
#include "store/settings_change.h"
#include "testing/temp_env.h"

namespace lumivore::store {
namespace {

using namespace std::chrono_literals;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

TEST(NotifyRule, StatusAtOnceDataAtMostEveryTwoSecondsAfterTheFirstScan) {
  struct Case {
    const char* name;
    std::chrono::milliseconds since;
    bool status_changed;
    std::uint64_t generation, seen;
    bool first_scan_done;
    NotifyDecision expected;
  };
  // Reading the rows: within the 2 s gap after the first scan, a data change alone waits and its
  // generation stays unseen (6 against 5 keeps 5), while a status change notifies but still keeps
  // 5, so the data is taken in on a later refresh.
  const Case cases[] = {
      {"start-up: first refresh", 3000ms, false, 1, 0, false, {true, 1}},
      {"nothing new after the gap", 2000ms, false, 5, 5, true, {false, 5}},
      {"data change after the gap", 2000ms, false, 6, 5, true, {true, 6}},
      {"status change after the gap takes the data along", 2500ms, true, 6, 5, true, {true, 6}},
      {"data change within the gap, before the first scan", 500ms, false, 6, 5, false, {true, 6}},
      {"data change within the gap, after the first scan", 500ms, false, 6, 5, true, {false, 5}},
      {"status change within the gap, after the first scan", 500ms, true, 6, 5, true, {true, 5}},
      {"status change within the gap, before the first scan", 500ms, true, 6, 5, false, {true, 6}},
      {"nothing within the gap", 1999ms, false, 5, 5, true, {false, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_notify({c.since, c.status_changed, c.generation, c.seen, c.first_scan_done}), c.expected)
        << c.name;
  }
}

TEST(NotifyRule, OnlyRunningDoneCountAndFirstScanCount) {
  ScanStatus before;
  struct Case {
    const char* name;
    void (*change)(ScanStatus&);
    bool changed;
  };
  // Only scanning, done and first_scan_done count; a change to total, error or stats alone does
  // not notify.
  const Case cases[] = {
      {"scanning", [](ScanStatus& s) { s.scanning = true; }, true},
      {"done", [](ScanStatus& s) { s.done = 3; }, true},
      {"first scan", [](ScanStatus& s) { s.first_scan_done = true; }, true},
      {"total", [](ScanStatus& s) { s.total = 9; }, false},
      {"error", [](ScanStatus& s) { s.error = "x"; }, false},
      {"stats", [](ScanStatus& s) { s.stats.emplace(); }, false},
  };
  for (const Case& c : cases) {
    ScanStatus after = before;
    c.change(after);
    EXPECT_EQ(scan_status_changed(before, after), c.changed) << c.name;
  }
}

lumivore_core::quota::claude::Reading reading_at(std::int64_t ts) {
  lumivore_core::quota::claude::Reading r;
  r.week.ts = ts;
  return r;
}

TEST(ClaudeSince, TailFromTheGivenTime) {
  // The readings are ascending, with one time repeated, to show that the cut keeps every reading
  // at the given time.
  Guarded<ClaudeRecord> claude(ClaudeRecord{{reading_at(100), reading_at(200), reading_at(200), reading_at(300)},
                                            ClaudeStatus::throttled("接口限流，1 分钟后再试")});
  struct Case {
    std::int64_t since;
    std::size_t count;
  };
  // A since of 101 drops only the reading at 100, 200 keeps both readings at 200, and 301 leaves
  // none; the status comes back whatever the count.
  for (const Case& c : {Case{0, 4}, Case{100, 4}, Case{101, 3}, Case{200, 3}, Case{300, 1}, Case{301, 0}}) {
    const ClaudeSince got = claude_since(claude, c.since);
    EXPECT_EQ(got.readings.size(), c.count) << c.since;
    if (c.count > 0) {
      EXPECT_EQ(got.readings.back().week.ts, 300);
    }
    EXPECT_EQ(got.status, ClaudeStatus::throttled("接口限流，1 分钟后再试"));
  }
  EXPECT_EQ(claude_latest(claude).ts, 300);
  Guarded<ClaudeRecord> empty;
  // With no readings the latest time is empty.
  EXPECT_EQ(claude_latest(empty).ts, std::nullopt);
}

struct SettingsFixture {
  TempDir home;
  ScopedEnv env;
  Shared shared{lumivore_core::settings::Settings{}, {}};
  std::pair<shell::Sender<shell::Wake>, shell::Receiver<shell::Wake>> scan = shell::make_channel<shell::Wake>();
  std::pair<shell::Sender<shell::Wake>, shell::Receiver<shell::Wake>> quota = shell::make_channel<shell::Wake>();
  std::uint64_t version = 0;

  // Points HOME and the data directory into a temporary directory so saves land there, and resets
  // the index layer's switched-off agents here and in the destructor so the cases don't see each
  // other's.
  SettingsFixture() {
    env.set("HOME", home.path().string()).set("LUMIVORE_DATA_DIR", (home / "data").string());
    lumivore_core::index::set_agents_off({});
  }
  ~SettingsFixture() { lumivore_core::index::set_agents_off({}); }
  SettingsTargets targets() { return {shared, scan.first, quota.first, version}; }
};

TEST(SetSettings, AFailedSaveChangesNothing) {
  SettingsFixture f;
  // A regular file where a directory has to be created makes the save fail.
  lumivore_core::testing::write_file(f.home / "blocker", "a file where the data directory should go");
  f.env.set("LUMIVORE_DATA_DIR", (f.home / "blocker" / "data").string());
  lumivore_core::settings::Settings next;
  next.agents_off = {"codex"};
  next.auto_daily = false;
  EXPECT_FALSE(set_settings(f.targets(), next));
  // Nothing after the failed save ran: the settings, generation, version, both channels and the
  // index layer are all as before.
  EXPECT_EQ(f.shared.settings.copy(), lumivore_core::settings::Settings{});
  EXPECT_EQ(f.shared.generation.load(), 1u);
  EXPECT_EQ(f.version, 0u);
  EXPECT_EQ(f.scan.second.drain(), 0u);
  EXPECT_EQ(f.quota.second.drain(), 0u);
  EXPECT_TRUE(lumivore_core::index::agents_off().empty());
}

TEST(SetSettings, WakesTheScannerOnlyWhenTheSwitchedOffAgentsChange) {
  struct Case {
    std::vector<std::string> agents_off;
    std::size_t scan_wakes;
  };
  // An unchanged empty list sends no scan wake and a new list sends one; the quota wake,
  // generation and version move either way.
  for (const Case& c : {Case{{}, 0}, Case{{"codex"}, 1}}) {
    SettingsFixture f;
    lumivore_core::settings::Settings next;
    next.agents_off = c.agents_off;
    next.auto_daily = false;
    ASSERT_TRUE(set_settings(f.targets(), next));
    EXPECT_EQ(f.scan.second.drain(), c.scan_wakes);
    EXPECT_EQ(f.quota.second.drain(), 1u);
    EXPECT_EQ(f.shared.settings.copy(), next);
    EXPECT_EQ(f.shared.generation.load(), 2u);
    EXPECT_EQ(f.version, 1u);
    EXPECT_EQ(lumivore_core::index::agents_off(), c.agents_off);
    EXPECT_TRUE(std::filesystem::exists(f.home / "data" / "settings.json"));
  }
}

TEST(SyncArchiveNow, ShowsTheSyncAtOnce) {
  Shared shared{lumivore_core::settings::Settings{}, {}};
  // Both flags are set without any archiver running, so the status shows running before the sync
  // starts.
  sync_archive_now(shared);
  EXPECT_TRUE(shared.sync_now.load());
  EXPECT_TRUE(shared.archive.copy().running);
}

}  // namespace
}  // namespace lumivore::store
