#include "overview/cache_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jobs/pending.h"
#include "overview/test_documents.h"
#include "testing/temp_env.h"

namespace lumivore::overview {
namespace {

TEST(CacheWriter, OneWriteAtATimeAndTheNewestSnapshotLast) {
  lumivore_core::testing::TempDir dir;
  const auto path = cache_path(dir.path());
  CacheWriter writer(path);
  writer.write({{0, test::small_document(0, 1)}});
  EXPECT_TRUE(writer.busy());
  // Both arrive during the first write; only the later one is written after it.
  writer.write({{0, test::small_document(0, 2)}});
  writer.write({{0, test::small_document(0, 3)}, {7, test::small_document(7, 4)}});
  ASSERT_TRUE(jobs::wait_until_idle());
  EXPECT_FALSE(writer.busy());
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, cache_text({{0, test::small_document(0, 3)}, {7, test::small_document(7, 4)}}));
}

}  // namespace
}  // namespace lumivore::overview
