/*
 * Makes a ghost for every agent and checks that agent() gives the agent's ordinal and name() the
 * display name at that ordinal. The list here and the ghost's own list must therefore stay in the
 * same order.
 */
#include "controls/drag_ghost.h"

#include <gtest/gtest.h>

#include <array>

namespace lumivore::controls {
namespace {

using lumivore_core::model::Agent;

TEST(DragGhost, HoldsTheAgentAndShowsItsDisplayName) {
  const std::array<const char*, Agent::kCount> names = {
      "Claude", "Codex", "Cursor", "Kimi Code", "OpenCode", "Oh My Pi",
      "Pi", "PopAgent", "Grok", "DeepSeek Harness", "CodeBuddy Code", "WorkBuddy",
  };
  for (const Agent agent : Agent::all()) {
    const DragGhost ghost(agent);
    EXPECT_EQ(ghost.agent(), static_cast<int>(agent.ordinal()));
    EXPECT_EQ(ghost.name(), names[agent.ordinal()]);
  }
}

}  // namespace
}  // namespace lumivore::controls
