/*
 * Tests Store against a real index: the notify rule through refresh and through its own timer,
 * query jobs on a real ui-queries thread or against a receiver the test holds, cancellation and
 * dropped replies, the trims on window close, and the Claude window of the quota snapshot.
 */
#include "store/store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "jobs/pending.h"
#include "store/query_jobs.h"
#include "testing/index_fixture.h"

namespace lumivore::store {
namespace {

using namespace std::chrono_literals;
using lumivore_core::Result;
using lumivore_core::index::Reader;
using lumivore_core::testing::at;

// A Store over the shared index with a real "ui-queries" thread, or with
// the test holding the query receiver.
class StoreTest : public lumivore_core::testing::IndexFixture {
 protected:
  struct Setup {
    std::shared_ptr<Shared> shared =
        std::make_shared<Shared>(lumivore_core::settings::Settings{}, std::vector<lumivore_core::quota::claude::Reading>{});
    // Kept alive for the test; resetting query_rx is how the cancellation test stands for a thread
    // that has ended.
    std::optional<shell::Receiver<shell::Wake>> scan_rx, quota_rx;
    std::optional<shell::Receiver<QueryJob>> query_rx;
    std::unique_ptr<Store> store;
    std::thread thread;

    Setup(bool with_thread, StoreTiming timing = {}) {
      auto [scan_tx, scan] = shell::make_channel<shell::Wake>();
      auto [quota_tx, quota] = shell::make_channel<shell::Wake>();
      auto [query_tx, queries] = shell::make_channel<QueryJob>();
      scan_rx.emplace(std::move(scan));
      quota_rx.emplace(std::move(quota));
      // With a thread, the query loop opens its own reader on the same index; without one, jobs
      // stay queued in query_rx for the test to drain.
      if (with_thread) {
        thread = std::thread([rx = std::move(queries)]() mutable {
          shell::ui_queries_loop<Reader>(rx, [] { return Reader::open(index_path()); }, [](const std::string&) {});
        });
      } else {
        query_rx.emplace(std::move(queries));
      }
      store = std::make_unique<Store>(Reader::open(index_path()).value(), shared,
                                      Store::Senders{std::move(scan_tx), std::move(quota_tx), std::move(query_tx)},
                                      timing);
    }
    ~Setup() {
      // The Store and its senders go before the join; wait_until_idle then gives outstanding jobs
      // up to 5 s.
      store.reset();
      if (thread.joinable()) thread.join();
      jobs::wait_until_idle(5s);
    }
  };
};

TEST_F(StoreTest, TheFirstRefreshNotifiesAndTheNextOnlyOnChange) {
  Setup s(false);
  QSignalSpy changed(s.store.get(), &Store::changed);
  const auto now = std::chrono::steady_clock::now();
  s.store->refresh(now);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(s.store->seen_generation(), 1u);
  // 3 s later, with no change, the elapsed gap alone doesn't notify.
  s.store->refresh(now + 3s);
  EXPECT_EQ(changed.count(), 1);
  // Changing the status without bump still notifies, because the status is compared apart from the
  // generation.
  s.shared->scan.with([](ScanStatus& status) { status.scanning = true; });
  s.store->refresh(now + 3500ms);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(s.store->scan_status().scanning);
}

TEST_F(StoreTest, ThePollIsTheStoresOwnTimer) {
  // A 10 ms poll brings the timer's first refresh, which notifies since generation 1 is unseen,
  // well inside the wait.
  Setup s(false, {.poll = 10ms, .delayed_trim = 3000ms});
  QSignalSpy changed(s.store.get(), &Store::changed);
  EXPECT_TRUE(changed.wait(5000));
}

TEST_F(StoreTest, JobsRunInOrderOnTheThreadAndAFailureComesBack) {
  Setup s(true);
  QObject receiver;
  std::vector<std::string> seen;
  s.store->query<SidebarCounts>(&receiver, sidebar_counts_job, [&](std::optional<Result<SidebarCounts>> reply) {
    ASSERT_TRUE(reply && *reply);
    seen.push_back("counts " + std::to_string((*reply)->all_sessions));
  });
  // A failing job's error comes back as a reply holding the failure, not as a cancellation.
  s.store->query<int>(&receiver, [](Reader&) -> Result<int> { return lumivore_core::fail("busy"); },
                      [&](std::optional<Result<int>> reply) {
                        ASSERT_TRUE(reply);
                        seen.push_back(reply->has_value() ? "value" : "failed: " + reply->error().to_string());
                      });
  ASSERT_TRUE(jobs::wait_until_idle(10s));
  // The order of seen shows that jobs run in the order they were sent.
  EXPECT_EQ(seen, (std::vector<std::string>{"counts " + std::to_string(db().session_count(std::nullopt).value()),
                                            "failed: busy"}));
}

TEST_F(StoreTest, AGoneThreadCancelsAndAGoneReceiverHearsNothing) {
  Setup s(false);
  QObject receiver;
  int cancelled = 0;
  s.query_rx.reset();  // the thread has ended
  s.store->query<int>(&receiver, [](Reader&) -> Result<int> { return 1; },
                      [&](std::optional<Result<int>> reply) { cancelled += reply ? 0 : 1; });
  ASSERT_TRUE(jobs::wait_until_idle(5s));
  EXPECT_EQ(cancelled, 1);

  Setup t(true);
  int replies = 0;
  {
    QObject gone;
    // gone is destroyed as the block ends, so when the query thread's answer comes back there is
    // no receiver and the reply is skipped.
    t.store->query<SidebarCounts>(&gone, sidebar_counts_job, [&](auto) { ++replies; });
  }
  ASSERT_TRUE(jobs::wait_until_idle(10s));
  EXPECT_EQ(replies, 0);
}

TEST_F(StoreTest, ClosingTheMainWindowTrimsNowAndOnceMoreLater) {
  Setup s(false, {.poll = 1000ms, .delayed_trim = 50ms});
  s.store->main_window_closed();
  // main_window_closed sends one trim job at once; the second arrives only after delayed_trim, 50
  // ms here, within the 300 ms wait.
  EXPECT_EQ(s.query_rx->drain(), 1u);
  QTest::qWait(300);
  EXPECT_EQ(s.query_rx->drain(), 1u);
}

TEST_F(StoreTest, TheQuotaSnapshotHoldsEightDaysOfClaudeReadings) {
  Setup s(false);
  const std::int64_t now = at(24 * 20);
  s.shared->claude.with([&](ClaudeRecord& record) {
    // Readings 9, 8, 7 and 1 days old against the 8-day window: the 9-day one falls out, leaving 3
    // with the 8-day one first, since the cut keeps the boundary.
    for (const std::int64_t age : {9, 8, 7, 1}) {
      lumivore_core::quota::claude::Reading r;
      r.week.ts = now - age * lumivore_core::testing::kDay;
      record.readings.push_back(r);
    }
    record.status = ClaudeStatus::throttled("接口限流，1 分钟后再试");
  });
  const QuotaSnapshot snapshot = s.store->snapshot(now);
  ASSERT_EQ(snapshot.claude.size(), 3u);
  EXPECT_EQ(snapshot.claude.front().week.ts, now - 8 * lumivore_core::testing::kDay);
  EXPECT_EQ(snapshot.claude_status.text, "接口限流，1 分钟后再试");
}

}  // namespace
}  // namespace lumivore::store
