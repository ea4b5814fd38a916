#include "store/store_refresh.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivore::store {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Refreshing {
  Shared shared{lumivore_core::settings::Settings{}, {}};
  Clock::time_point t0 = Clock::time_point{} + 1h;
  RefreshState state = RefreshState::created_at(t0);
  int trims = 0;

  bool at(std::chrono::milliseconds after) { return refresh(shared, state, t0 + after, [&] { ++trims; }); }
  void progress(std::uint64_t done) {
    shared.scan.with([&](ScanStatus& s) {
      s.scanning = true;
      s.done = done;
    });
    shared.bump();
  }
  void scan_ends() {
    shared.scan.with([](ScanStatus& s) {
      s.scanning = false;
      s.first_scan_done = true;
    });
    shared.bump();
  }
};

TEST(StoreRefresh, TheFirstRefreshNotifiesEvenWhenNothingHappened) {
  Refreshing r;
  EXPECT_TRUE(r.at(1s));
  EXPECT_EQ(r.state.seen_generation, 1u);
  EXPECT_FALSE(r.at(2s));
}

TEST(StoreRefresh, ProgressNotifiesAtOnceAndDataChangesAfterTheFirstScanWaitForTheGap) {
  Refreshing r;
  std::vector<bool> notified;
  notified.push_back(r.at(1s));  // start-up
  r.progress(1);
  notified.push_back(r.at(2s));  // first scan: every report
  r.progress(2);
  notified.push_back(r.at(3s));
  r.scan_ends();
  notified.push_back(r.at(4s));  // status change
  EXPECT_EQ(r.trims, 1);
  r.shared.bump();
  notified.push_back(r.at(5s));  // a data change within 2 s of the last notification
  notified.push_back(r.at(6s));  // 2 s later it is noticed
  r.shared.bump();
  r.progress(1);
  notified.push_back(r.at(7s));  // a later scan's report notifies at once
  notified.push_back(r.at(8s));  // its data change waits for the gap
  notified.push_back(r.at(9s));
  EXPECT_EQ(notified, (std::vector<bool>{true, true, true, true, false, true, true, false, true}));
}

}  // namespace
}  // namespace lumivore::store
