// The clock the worker loops read and sleep on. Tests hand in one whose
// time moves only when the loop sleeps, so a loop's decisions can be
// checked without waiting for them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace lumivore::shell {

using Instant = std::chrono::steady_clock::time_point;
using Span = std::chrono::steady_clock::duration;

struct LoopClock {
  std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<void(Span)> sleep = [](Span span) { std::this_thread::sleep_for(span); };
  // Wall time, Unix epoch milliseconds (UTC).
  std::function<std::int64_t()> now_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
};

}  // namespace lumivore::shell
