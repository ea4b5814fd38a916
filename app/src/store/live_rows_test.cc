/*
 * A table test for group_sessions_by_project covering an empty list, summing within a group,
 * separate rows per agent, the empty-project label, and a newer session that appears later in the
 * list.
 */
#include "store/live_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivore::dashboard {
namespace {

using lumivore_core::index::LiveSession;
using lumivore_core::model::Agent;

// Builds a live session with only the fields that the grouping reads.
LiveSession live(std::string key, Agent agent, std::string project, std::int64_t updated, std::int64_t tokens) {
  LiveSession s;
  s.session.key = std::move(key);
  s.session.agent = agent;
  s.session.project = std::move(project);
  s.updated_at = updated;
  s.tokens = tokens;
  return s;
}

TEST(LiveRows, OneRowPerProjectAndAgentInFirstSeenOrder) {
  struct Case {
    const char* name;
    std::vector<LiveSession> sessions;
    std::vector<LiveRow> expected;
  };
  // Rows keep first-seen order, so in "same project, two agents" the Codex row comes before
  // Claude; in the last case, the later session at 55 takes the key and time while the tokens sum
  // to 2.
  const Case cases[] = {
      {"none", {}, {}},
      {"one project, one agent: summed, the newest named",
       {live("claude:b", Agent::Claude, "alpha", 90, 5), live("claude:a", Agent::Claude, "alpha", 80, 7)},
       {{"alpha", "claude:b", 90, 12, Agent::Claude}}},
      {"same project, two agents",
       {live("codex:x", Agent::Codex, "alpha", 90, 1), live("claude:a", Agent::Claude, "alpha", 80, 2)},
       {{"alpha", "codex:x", 90, 1, Agent::Codex}, {"alpha", "claude:a", 80, 2, Agent::Claude}}},
      {"no project",
       {live("claude:a", Agent::Claude, "", 70, 3), live("claude:b", Agent::Claude, "", 60, 4)},
       {{"(无项目)", "claude:a", 70, 7, Agent::Claude}}},
      {"a newer session later in the list takes the row",
       {live("claude:a", Agent::Claude, "beta", 50, 1), live("claude:b", Agent::Claude, "beta", 55, 1)},
       {{"beta", "claude:b", 55, 2, Agent::Claude}}},
  };
  // The case name is streamed into any failure message to show which case failed.
  for (const Case& c : cases) EXPECT_EQ(group_sessions_by_project(c.sessions), c.expected) << c.name;
}

}  // namespace
}  // namespace lumivore::dashboard
