/*
 * Tests the job helpers. run_job runs work off the UI thread and hands its Result back on the
 * test's thread, post defers a call until the current handler returns, after and every tie timers
 * to a receiver, and ViewModel::notify coalesces change signals. Each test ends with
 * wait_until_idle, which runs events until the pending job count is zero, or at most the given
 * count. A receiver destroyed before delivery never gets its result, call or timer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/pending.h"
#include "jobs/post.h"
#include "jobs/run_job.h"
#include "views/view_model.h"

namespace lumivore::jobs {
namespace {

using namespace std::chrono_literals;

TEST(RunJob, HandsTheValueToTheUiThreadAfterTheCallReturned) {
  QObject receiver;
  std::optional<int> applied;
  QThread* job_thread = nullptr;
  QThread* apply_thread = nullptr;
  run_job(
      &receiver,
      [&job_thread] {
        job_thread = QThread::currentThread();
        return 42;
      },
      [&](lumivore_core::Result<int> value) {
        apply_thread = QThread::currentThread();
        applied = value.value();
      });
  // Right after run_job returns, nothing has been applied yet; the value arrives only once
  // wait_until_idle runs the event loop.
  EXPECT_FALSE(applied.has_value());
  ASSERT_TRUE(wait_until_idle());
  EXPECT_EQ(applied, 42);
  EXPECT_NE(job_thread, QThread::currentThread());
  EXPECT_EQ(apply_thread, QThread::currentThread());
  EXPECT_EQ(pending_jobs(), 0);
}

// The first job spins until released. A wait for zero pending jobs times out after 50 ms, while a
// wait that allows one pending job succeeds once the quick job is applied.
TEST(RunJob, AKeptJobDoesNotHoldUpTheWaitButTheOthersDo) {
  QObject receiver;
  std::atomic<bool> release{false};
  bool quick = false;
  run_job(
      &receiver,
      [&] {
        while (!release.load()) QThread::msleep(1);
        return 0;
      },
      [](lumivore_core::Result<int>) {});
  run_job(&receiver, [] { return 1; }, [&](lumivore_core::Result<int>) { quick = true; });
  EXPECT_FALSE(wait_until_idle(50ms));
  ASSERT_TRUE(wait_until_idle(10s, 1));
  EXPECT_TRUE(quick);
  EXPECT_EQ(pending_jobs(), 1);
  release = true;
  ASSERT_TRUE(wait_until_idle());
}

// The receiver is destroyed while the job is still running. The job finishes, but its apply
// callback never runs.
TEST(RunJob, DropsTheValueWhenTheReceiverIsGone) {
  auto receiver = std::make_unique<QObject>();
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  bool applied = false;
  run_job(
      receiver.get(),
      [&] {
        while (!release.load()) QThread::msleep(1);
        finished = true;
        return std::string("late");
      },
      [&](lumivore_core::Result<std::string>) { applied = true; });
  receiver.reset();
  release = true;
  ASSERT_TRUE(wait_until_idle());
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(applied);
}

TEST(WaitUntilIdle, WaitsForAJobThatAHandOversQueuedCallStarts) {
  // The queued call is not counted: a slow hand-over ends the loop's pass,
  // the call runs in the last pass after the count reached zero, and the
  // job it starts must be waited for too.
  QObject receiver;
  bool second_applied = false;
  run_job(
      &receiver, [] { return 1; },
      [&](lumivore_core::Result<int>) {
        QThread::msleep(20);
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
              run_job(
                  &receiver,
                  [] {
                    QThread::msleep(50);
                    return 2;
                  },
                  [&](lumivore_core::Result<int>) { second_applied = true; });
            },
            Qt::QueuedConnection);
      });
  ASSERT_TRUE(wait_until_idle());
  EXPECT_TRUE(second_applied);
  EXPECT_EQ(pending_jobs(), 0);
}

// An exception thrown by the job arrives as an error Result whose text starts with job failed.
TEST(RunJob, AThrowingJobGivesItsError) {
  QObject receiver;
  std::optional<lumivore_core::Result<int>> got;
  run_job(
      &receiver, []() -> int { throw std::runtime_error("disk gone"); },
      [&](lumivore_core::Result<int> value) { got = std::move(value); });
  ASSERT_TRUE(wait_until_idle());
  ASSERT_TRUE(got.has_value());
  ASSERT_FALSE(got->has_value());
  EXPECT_EQ(got->error().to_string(), "job failed: disk gone");
}

// A job that already returns a Result passes it through, so the error text is the job's own.
TEST(RunJob, AJobReturningAResultIsNotWrappedTwice) {
  QObject receiver;
  std::optional<std::string> error;
  run_job(
      &receiver, []() -> lumivore_core::Result<int> { return lumivore_core::fail("no index"); },
      [&](lumivore_core::Result<int> value) { error = value.error().to_string(); });
  ASSERT_TRUE(wait_until_idle());
  EXPECT_EQ(error, "no index");
}

// The posted call is queued, so the rest of the current code runs first.
TEST(Post, RunsAfterTheCurrentHandler) {
  QObject receiver;
  std::vector<std::string> order;
  post(&receiver, [&] { order.push_back("posted"); });
  order.push_back("handler");
  ASSERT_TRUE(wait_until_idle());
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "posted"}));
}

// A call posted to a receiver that dies before the loop runs is dropped, and the pending count
// still returns to zero.
TEST(Post, NothingRunsForADeadReceiverAndTheCountSettles) {
  auto receiver = std::make_unique<QObject>();
  bool ran = false;
  post(receiver.get(), [&] { ran = true; });
  receiver.reset();
  ASSERT_TRUE(wait_until_idle());
  EXPECT_FALSE(ran);
  EXPECT_EQ(pending_jobs(), 0);
}

// Both receivers die before any events run. A third receiver's 20 ms timer keeps the loop going
// long enough for the dead timers to have fired.
TEST(Timers, ADeadReceiversTimerNeverFires) {
  auto once = std::make_unique<QObject>();
  auto repeating = std::make_unique<QObject>();
  int fired = 0;
  after(once.get(), 1ms, [&] { ++fired; });
  every(repeating.get(), 1ms, [&] { ++fired; });
  once.reset();
  repeating.reset();
  QObject clock;
  bool done = false;
  after(&clock, 20ms, [&] { done = true; });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  EXPECT_EQ(fired, 0);
}

// Three notify calls in one handler produce a single changed signal, delivered after the handler.
// A later notify produces another one.
TEST(Notify, ThreeNotificationsReachAnObserverOnceAfterTheHandler) {
  views::ViewModel model;
  std::vector<std::string> order;
  QObject::connect(&model, &views::ViewModel::changed, [&] { order.push_back("observer"); });
  model.notify();
  model.notify();
  model.notify();
  order.push_back("handler");
  ASSERT_TRUE(wait_until_idle());
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "observer"}));
  model.notify();
  ASSERT_TRUE(wait_until_idle());
  EXPECT_EQ(order.size(), 3u);
}

}  // namespace
}  // namespace lumivore::jobs
