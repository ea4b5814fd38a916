/*
 * Drives ui_queries_loop on a real std::thread through a channel. The tests check that jobs run in
 * order, that a failure differs from a cancellation, that a failed open is retried and logged
 * once, and that a reply is dropped once its receiver is gone. Each reply counts as pending until
 * it is handed over, so jobs::wait_until_idle gates every check on the replies.
 */
#include "store/query_thread.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jobs/pending.h"

namespace lumivore::shell {
namespace {

using lumivore_core::Result;

// opened_as records which open call produced the connection, so a reply shows which attempt a job
// ran on.
struct FakeConnection {
  int opened_as = 0;
};

using Job = QueryJob<FakeConnection>;
using Reply = std::optional<Result<int>>;

// The thread with an opener that fails its first `failures` calls.
struct QueryThread {
  std::vector<std::string> lines;  // read after join only
  int opens = 0;
  std::optional<Sender<Job>> jobs;
  std::thread thread;

  // The opener fails its first `failures` calls with "busy" under the context "open index", and
  // every log line lands in lines.
  explicit QueryThread(int failures) {
    auto [tx, rx] = make_channel<Job>();
    jobs.emplace(std::move(tx));
    // The worker writes opens and lines through this pointer, which is why they are read only
    // after close has joined the thread.
    thread = std::thread([this, failures, rx = std::move(rx)]() mutable {
      ui_queries_loop<FakeConnection>(
          rx,
          [&]() -> Result<FakeConnection> {
            ++opens;
            if (opens <= failures) return lumivore_core::fail(lumivore_core::Error("busy").context("open index"));
            return FakeConnection{opens};
          },
          [&](const std::string& line) { lines.push_back(line); });
    });
  }
  // Dropping the only Sender makes the loop's receive return nothing, so the loop ends and join
  // returns.
  void close() {
    jobs.reset();
    if (thread.joinable()) thread.join();
  }
  ~QueryThread() { close(); }
};

TEST(QueryThread, JobsRunInOrderAndEachRepliesOnce) {
  QueryThread t(0);
  QObject receiver;
  std::vector<Reply> replies;
  for (int i = 0; i < 5; ++i) {
    query<FakeConnection, int>(*t.jobs, &receiver, [i](FakeConnection&) { return Result<int>(i); },
                               [&](Reply r) { replies.push_back(std::move(r)); });
  }
  ASSERT_TRUE(jobs::wait_until_idle());
  ASSERT_EQ(replies.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(replies[i].value().value(), i);
  t.close();
  // Five jobs shared a single open, because the connection is kept after the first success.
  EXPECT_EQ(t.opens, 1);
}

TEST(QueryThread, AFailedJobHandsBackItsFailure) {
  QueryThread t(0);
  QObject receiver;
  std::vector<Reply> replies;
  query<FakeConnection, int>(*t.jobs, &receiver,
                             [](FakeConnection&) -> Result<int> { return lumivore_core::fail("database is locked"); },
                             [&](Reply r) { replies.push_back(std::move(r)); });
  ASSERT_TRUE(jobs::wait_until_idle());
  ASSERT_EQ(replies.size(), 1u);
  // A job's failure arrives as a Result holding the error, while no value at all would mean a
  // cancellation.
  ASSERT_TRUE(replies[0].has_value());  // a failure, not a cancellation
  EXPECT_EQ(replies[0]->error().to_string(), "database is locked");
}

TEST(QueryThread, AGoneThreadMeansCancellation) {
  auto [tx, rx] = make_channel<Job>();
  { Receiver<Job> gone = std::move(rx); }
  QObject receiver;
  std::vector<Reply> replies;
  bool ran = false;
  query<FakeConnection, int>(tx, &receiver, [&](FakeConnection&) {
    ran = true;
    return Result<int>(1);
  }, [&](Reply r) { replies.push_back(std::move(r)); });
  // The reply is posted as a queued call, so nothing can arrive while query is still running.
  EXPECT_TRUE(replies.empty());  // never inside the call
  ASSERT_TRUE(jobs::wait_until_idle());
  EXPECT_FALSE(ran);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].has_value());
}

// With two failing opens, the first two jobs are cancelled and only the first failure is logged;
// the third job's open succeeds as call 3.
TEST(QueryThread, AFailedOpenCancelsTheJobIsPrintedOnceAndIsRetried) {
  QueryThread t(2);
  QObject receiver;
  std::vector<Reply> replies;
  for (int i = 0; i < 3; ++i) {
    query<FakeConnection, int>(*t.jobs, &receiver, [](FakeConnection& c) { return Result<int>(c.opened_as); },
                               [&](Reply r) { replies.push_back(std::move(r)); });
  }
  ASSERT_TRUE(jobs::wait_until_idle());
  t.close();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_FALSE(replies[0].has_value());
  EXPECT_FALSE(replies[1].has_value());
  EXPECT_EQ(replies[2].value().value(), 3);
  EXPECT_EQ(t.lines, std::vector<std::string>{"[ui-queries] open index: busy"});
}

TEST(QueryThread, AReplyForADestroyedReceiverIsDropped) {
  QueryThread t(0);
  auto receiver = std::make_unique<QObject>();
  int replies = 0;
  query<FakeConnection, int>(*t.jobs, receiver.get(), [](FakeConnection&) { return Result<int>(1); },
                             [&](Reply) { ++replies; });
  // After the join the job has run and its reply waits as a queued call.
  t.close();  // the job has run and its reply is queued
  // Destroying the receiver before that call runs leaves the QPointer null, so the reply is
  // skipped, yet the pending count still drops to 0.
  receiver.reset();
  ASSERT_TRUE(jobs::wait_until_idle());
  EXPECT_EQ(replies, 0);
  EXPECT_EQ(jobs::pending_jobs(), 0);
}

}  // namespace
}  // namespace lumivore::shell
