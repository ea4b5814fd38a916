/*
 * Checks the channel's ordering, timeouts and closing rules from both ends, including a receiver
 * blocked in wait_until while another thread drops the last sender.
 */
#include "store/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lumivore::shell {
namespace {

using namespace std::chrono_literals;

TEST(Channel, KeepsOrderAndDrainsWithoutWaiting) {
  auto [tx, rx] = make_channel<int>();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(tx.send(i));
  EXPECT_EQ(rx.try_receive(), 0);
  EXPECT_EQ(rx.receive(), 1);
  // After 0 and 1 are taken, 2, 3 and 4 remain, so drain reports 3.
  EXPECT_EQ(rx.drain(), 3u);
  EXPECT_EQ(rx.try_receive(), std::nullopt);
  EXPECT_EQ(rx.drain(), 0u);
}

TEST(Channel, WaitTimesOutWhileASenderLives) {
  auto [tx, rx] = make_channel<Wake>();
  const auto r = rx.wait_until(std::chrono::steady_clock::now() + 10ms);
  EXPECT_EQ(r.outcome, Wait::TimedOut);
  tx.send(Wake{});
  EXPECT_EQ(rx.wait_until(std::chrono::steady_clock::now() + 10s).outcome, Wait::Value);
}

TEST(Channel, ClosedOnlyAfterTheLastSenderAndTheQueueAreGone) {
  auto [tx, rx] = make_channel<int>();
  {
    Sender<int> copy = tx;
    // Moving tx leaves it empty, so only the copy and the moved sender are counted, and both leave
    // at the end of this block.
    Sender<int> moved = std::move(tx);
    copy.send(7);
    EXPECT_FALSE(rx.closed());
  }
  EXPECT_FALSE(rx.closed());  // 7 is still queued
  const auto r = rx.wait_until(std::chrono::steady_clock::now() + 10s);
  EXPECT_EQ(r.outcome, Wait::Value);
  EXPECT_EQ(r.value, 7);
  // The wait emptied the queue and no sender is left, so closed is now true.
  EXPECT_TRUE(rx.closed());
  EXPECT_EQ(rx.wait_until(std::chrono::steady_clock::now() + 10s).outcome, Wait::Closed);
  EXPECT_EQ(rx.receive(), std::nullopt);
}

TEST(Channel, AWaitingReceiverSeesTheLastSenderLeave) {
  auto [tx, rx] = make_channel<int>();
  std::thread leaver([sender = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    // Moving into a local drops the last sender when the lambda ends, which wakes the waiting
    // receiver with Closed well before its 60 s deadline.
    Sender<int> gone = std::move(sender);
  });
  EXPECT_EQ(rx.wait_until(std::chrono::steady_clock::now() + 60s).outcome, Wait::Closed);
  leaver.join();
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto pair = make_channel<int>();
  // The copy keeps a sender alive after the receiver is destroyed, so send sees receiver_gone and
  // returns false.
  Sender<int> tx = pair.first;
  { Receiver<int> gone = std::move(pair.second); }
  EXPECT_FALSE(tx.send(1));
}

}  // namespace
}  // namespace lumivore::shell
