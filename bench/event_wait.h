// Turning the event loop of the benchmarks that drive the application.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>

namespace lumivore_bench {

// Turns the event loop until `done` holds or `limit` has passed; false when
// the time ran out.
inline bool wait_for(const std::function<bool()>& done, std::chrono::steady_clock::duration limit,
                     int slice_ms = 5) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, slice_ms);
  }
  return true;
}

}  // namespace lumivore_bench
