/*
 * Drives CopiedFlag with a fake clock, checking that the first copy's timer turns the flag off
 * even after a later copy, and that timers outliving the flag do nothing when they fire.
 */
#include "workbench/copied_flag.h"

#include <gtest/gtest.h>

#include <map>

namespace lumivore::workbench {
namespace {

using std::chrono::milliseconds;

// A clock the test moves: timers fire in time order.
struct FakeTimers {
  milliseconds now{0};
  std::multimap<milliseconds, std::function<void()>> due;

  SingleShot seam() {
    return [this](milliseconds delay, std::function<void()> callback) {
      // A multimap keeps callbacks with equal due times in the order they were scheduled.
      due.emplace(now + delay, std::move(callback));
    };
  }
  void advance(milliseconds by) {
    now += by;
    // Each due callback is moved out and erased before it runs, so a callback that schedules
    // another cannot invalidate the loop.
    while (!due.empty() && due.begin()->first <= now) {
      auto callback = std::move(due.begin()->second);
      due.erase(due.begin());
      callback();
    }
  }
};

TEST(CopiedFlag, ACopySoonAfterAnotherGoesOffWithTheFirstTimer) {
  FakeTimers timers;
  int changes = 0;
  CopiedFlag flag(timers.seam(), [&] { ++changes; });
  flag.copy();
  timers.advance(milliseconds(1000));
  flag.copy();
  EXPECT_TRUE(flag.copied());
  timers.advance(milliseconds(499));
  EXPECT_TRUE(flag.copied());
  timers.advance(milliseconds(1));  // 0.5 s after the second copy
  EXPECT_FALSE(flag.copied());
  timers.advance(milliseconds(2000));  // the second timer finds it off
  EXPECT_FALSE(flag.copied());
  // Three changes: two copies and the first timer turning it off. The second timer finds it off
  // and reports nothing.
  EXPECT_EQ(changes, 3);
}

TEST(CopiedFlag, TimersOutlivingTheFlagDoNothing) {
  FakeTimers timers;
  {
    CopiedFlag flag(timers.seam(), nullptr);
    flag.copy();
    flag.reset();
    EXPECT_FALSE(flag.copied());
  }
  timers.advance(milliseconds(2000));
  // Both timers ran after the flag was gone; the queue is empty and nothing touched the destroyed
  // flag.
  EXPECT_TRUE(timers.due.empty());
}

}  // namespace
}  // namespace lumivore::workbench
