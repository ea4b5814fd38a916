#include "base/memory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lumivore_core::memory {
namespace {

// The desktop's scan and archive threads hand memory back at the same time;
// the first trim of the process must not race with another.
TEST(ReleaseFreeMemory, FromManyThreadsAtOnce) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([] {
      release_thread_memory();
      release_free_memory();
    });
  }
}

}  // namespace
}  // namespace lumivore_core::memory
