#include "adapters/adapter.h"

#include <gtest/gtest.h>

namespace lumivore_core::adapters {
namespace {

TEST(AdapterRegistryTest, AdaptersComeInAgentOrder) {
  const auto list = adapters();
  ASSERT_FALSE(list.empty());
  ASSERT_LE(list.size(), model::Agent::kCount);
  // While not every adapter exists, the ones that do keep Agent order.
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1]->agent().ordinal(), list[i]->agent().ordinal());
  if (list.size() == model::Agent::kCount) {
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->agent().ordinal(), i);
  }
  EXPECT_EQ(list[0]->agent(), model::Agent::Claude);
}

}  // namespace
}  // namespace lumivore_core::adapters
