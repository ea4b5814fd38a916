/*
 * Checks that the registry yields exactly these twelve agent ids in this order, which ties each
 * adapter's position to its agent's ordinal.
 */
#include "adapters/adapter.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace lumivore_core::adapters {
namespace {

// Twelve adapters, each at its agent's ordinal.
TEST(AdapterRegistryTest, AdaptersComeInAgentOrder) {
  std::vector<std::string_view> ids;
  for (const auto& adapter : adapters()) ids.push_back(adapter->agent().id());
  EXPECT_EQ(ids, (std::vector<std::string_view>{"claude", "codex", "cursor", "kimi", "opencode", "omp", "pi",
                                                "popagent", "grok", "dsh", "codebuddy", "workbuddy"}));
}

}  // namespace
}  // namespace lumivore_core::adapters
