/*
 * Checks pool_size's clamp and that the parse pool's threads carry their slot names and never
 * include the caller. Also checks that a bounded channel ends once its senders close and refuses
 * sends once its receiver leaves.
 */
#include "scan/pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "scan/channel.h"

namespace lumivore_core::scan {
namespace {

TEST(PoolSizeTest, HalfTheProcessorsHeldToTwoToFour) {
  // Half the count, clamped: 1/2 is 0 and 5/2 is 2, both raised to 2, while 32/2 is 16, held at 4.
  const std::pair<std::optional<unsigned>, std::size_t> cases[] = {
      {std::nullopt, 2}, {0u, 2}, {1u, 2}, {5u, 2}, {6u, 3}, {7u, 3}, {8u, 4}, {32u, 4},
  };
  for (const auto& [n, size] : cases) EXPECT_EQ(pool_size(n), size) << (n ? *n : -1);
}

std::string thread_name() {
  char buf[32] = {};
  pthread_getname_np(pthread_self(), buf, sizeof buf);
  return buf;
}

TEST(ParsePoolTest, ThreadsAreNamedAndTheCallerOnlyWaits) {
  for (std::size_t n : {2u, 3u, 4u}) {
    auto pool = ParsePool::make(n);
    ASSERT_TRUE(pool);
    std::mutex mu;
    std::set<std::string> names;
    (*pool)->run_on_each_thread([&] {
      std::lock_guard lock(mu);
      names.insert(thread_name());
    });
    std::set<std::string> expected;
    // Slots run from 0 to n-1, so the sets match only if each of the n calls ran on a different
    // pool thread.
    for (std::size_t i = 0; i < n; ++i) expected.insert("qw-parse-" + std::to_string(i));
    EXPECT_EQ(names, expected);

    // Every call of the body runs on a pool thread, never on the caller.
    const std::thread::id caller = std::this_thread::get_id();
    // The call that sees 1 returns false. Any thread that calls later sees less, so left ends at
    // or below 0.
    std::atomic<int> left{200};
    std::atomic<int> on_caller{0};
    (*pool)->run([&] {
      if (std::this_thread::get_id() == caller) ++on_caller;
      return left.fetch_sub(1) > 1;
    });
    EXPECT_LE(left.load(), 0);
    EXPECT_EQ(on_caller.load(), 0);
  }
}

TEST(BoundedChannelTest, EndsWhenSendersCloseAndDropsAfterReceiverGoes) {
  // With room for two, the sender blocks until the loop below drains the channel.
  BoundedChannel<int> ch(2);
  std::thread sender([&] {
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(ch.send(i));
    ch.close_senders();
  });
  std::vector<int> got;
  while (auto v = ch.receive()) got.push_back(*v);
  sender.join();
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));

  BoundedChannel<int> gone(1);
  ASSERT_TRUE(gone.send(1));
  // A sender blocked on the full channel is released by the receiver leaving.
  std::thread blocked([&] { EXPECT_FALSE(gone.send(2)); });
  gone.close_receiver();
  blocked.join();
  EXPECT_FALSE(gone.send(3));
}

}  // namespace
}  // namespace lumivore_core::scan
