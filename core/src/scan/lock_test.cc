/*
 * Checks the lock's file path, that a second holder is told once that it waits, and that it gets
 * the lock when the first lets go. It also checks that a lock file that cannot be created gives an
 * error naming it.
 */
#include "scan/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "testing/temp_env.h"

namespace lumivore_core::scan {
namespace {

TEST(ScanLockTest, SecondHolderIsToldItWaitsAndGetsTheLockOnRelease) {
  testing::TempDir dir;
  const std::filesystem::path index = dir / "index.db";
  EXPECT_EQ(ScanLock::path_for(index), dir / "index.db.lock");

  int waits = 0;
  std::optional<ScanLock> first;
  {
    auto lock = ScanLock::acquire(index, [&] { ++waits; });
    ASSERT_TRUE(lock) << lock.error().to_string();
    first.emplace(std::move(lock).value());
  }
  // The first holder meets no contention, so on_wait is never called.
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "index.db.lock"));

  std::promise<void> waiting;
  std::atomic<bool> taken = false;
  // The second acquire opens its own descriptor, so flock makes it contend with the first even
  // within this one process.
  std::thread second([&] {
    auto lock = ScanLock::acquire(index, [&] { waiting.set_value(); });
    EXPECT_TRUE(lock) << lock.error().to_string();
    taken = true;
  });
  waiting.get_future().wait();
  // on_wait has run, but acquire is still blocked and has not returned.
  EXPECT_FALSE(taken);
  // Destroying the first ScanLock closes its file and frees the lock for the thread.
  first.reset();
  second.join();
  EXPECT_TRUE(taken);

  // Free again once the second holder is gone: no wait.
  EXPECT_TRUE(ScanLock::acquire(index, [&] { ++waits; }));
  // The thread's lock was released when its lambda ended.
  EXPECT_EQ(waits, 0);
}

TEST(ScanLockTest, UnusableLockFileIsAnErrorNamingIt) {
  testing::TempDir dir;
  const std::filesystem::path index = dir / "missing" / "index.db";
  // The lock file's directory is missing, so open fails even with O_CREAT.
  auto lock = ScanLock::acquire(index, nullptr);
  ASSERT_FALSE(lock);
  EXPECT_NE(lock.error().to_string().find((dir / "missing" / "index.db.lock").string()), std::string::npos)
      << lock.error().to_string();
}

}  // namespace
}  // namespace lumivore_core::scan
