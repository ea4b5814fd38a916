#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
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

// After the switch the thread's blocks live in the new region: small ones,
// one larger than a whole segment, blocks freed by another thread, and
// blocks still alive when the thread that made them has ended.
TEST(UseLargePages, AllocationsOfEverySizeStillWork) {
  std::vector<std::unique_ptr<std::string>> outlive;
  std::vector<std::unique_ptr<char[]>> freed_elsewhere;
  std::jthread([&] {
    const bool switched = use_large_pages_on_this_thread();
#ifdef LUMIVORE_WITH_MIMALLOC
    EXPECT_TRUE(switched);
#else
    EXPECT_FALSE(switched);
#endif
    std::vector<std::string> small;
    for (int i = 0; i < 100'000; ++i) small.push_back("block " + std::to_string(i) + std::string(40, 'x'));
    EXPECT_EQ(small[99'999].substr(0, 12), "block 99999x");
    constexpr std::size_t kHuge = std::size_t{96} << 20;
    auto huge = std::make_unique<char[]>(kHuge);
    std::memset(huge.get(), 7, kHuge);
    EXPECT_EQ(huge[kHuge - 1], 7);
    for (int i = 0; i < 1'000; ++i) {
      freed_elsewhere.push_back(std::make_unique<char[]>(std::size_t(i) * 97 + 1));
      outlive.push_back(std::make_unique<std::string>(std::string(200, char('a' + i % 26))));
    }
  }).join();
  std::jthread([&] { freed_elsewhere.clear(); }).join();
  ASSERT_EQ(outlive.size(), 1'000u);
  EXPECT_EQ(*outlive[27], std::string(200, 'b'));
  outlive.clear();
}

}  // namespace
}  // namespace lumivore_core::memory
