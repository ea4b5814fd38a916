/*
 * Checks that a started thread carries its name, and that last_usage_ts returns the index's newest
 * call for an agent. For an agent without calls, or an index path that does not exist, it should
 * return zero.
 */
#include "store/worker_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <string>

#include "testing/index_fixture.h"

namespace lumivore::shell {
namespace {

using lumivore_core::model::Agent;

TEST(WorkerThreads, ThreadsCarryTheirNames) {
  std::promise<std::string> seen;
  // The promise carries the name read inside the detached thread back to the test, which blocks on
  // the future until it arrives.
  ASSERT_TRUE(start_named_thread("ui-queries", [&] {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    seen.set_value(name);
  }));
  EXPECT_EQ(seen.get_future().get(), "ui-queries");
}

class LastUsage : public lumivore_core::testing::IndexFixture {};

TEST_F(LastUsage, NewestCallOfTheAgentElseZero) {
  const std::int64_t claude = last_usage_ts(index_path(), Agent::Claude);
  EXPECT_GT(claude, 0);
  EXPECT_EQ(claude, db().last_use(Agent::Claude).value());
  // The fixture holds no Dsh calls, so the lookup gives zero.
  EXPECT_EQ(last_usage_ts(index_path(), Agent::Dsh), 0);
  lumivore_core::testing::TempDir empty;
  EXPECT_EQ(last_usage_ts(empty / "missing" / "index.db", Agent::Claude), 0);
}

}  // namespace
}  // namespace lumivore::shell
