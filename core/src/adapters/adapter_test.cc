#include "adapters/adapter.h"

#include <gtest/gtest.h>

namespace lumivore_core::adapters {
namespace {

TEST(AdapterRegistryTest, AdaptersComeInAgentOrder) {
  const auto list = adapters();
  ASSERT_FALSE(list.empty());
  ASSERT_LE(list.size(), model::Agent::kCount);
  // Strictly increasing: every agent at most once, in Agent order.
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1]->agent().ordinal(), list[i]->agent().ordinal());
  EXPECT_EQ(list[0]->agent(), model::Agent::Claude);
}

}  // namespace
}  // namespace lumivore_core::adapters
