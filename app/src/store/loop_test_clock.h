// A loop clock for tests whose time moves only when the loop sleeps.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "store/loop_clock.h"

namespace lumivore::shell::testing {

struct FakeTime {
  Instant now{};
  std::vector<Span> sleeps;
  std::function<void()> on_sleep;  // after each sleep

  LoopClock clock() {
    LoopClock c;
    c.now = [this] { return now; };
    c.sleep = [this](Span span) {
      sleeps.push_back(span);
      now += span;
      if (on_sleep) on_sleep();
    };
    c.now_ms = [this] {
      return 1'700'000'000'000 + std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    };
    return c;
  }
};

}  // namespace lumivore::shell::testing
