/*
 * Tests the session steps. Agent entries must follow Agent order and drop zero counts, and child
 * labels count from 1 and fall back to their number. Resume text is checked over a table of
 * agents, keys, parents and project paths: an apostrophe in the path, no project, an agent with no
 * resume command, keys carrying shell syntax that must come out single-quoted, and a sub-agent
 * resuming through its parent's id.
 */
#include "workbench/session_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivore::workbench {
namespace {

namespace model = lumivore_core::model;

TEST(SessionSteps, AgentEntriesKeepAgentOrderAndDropEmptyOnes) {
  // Claude's zero count removes it; Codex comes before Grok because Agent order decides, not the
  // counts.
  const std::map<Agent, std::int64_t> counts = {{Agent::Grok, 5}, {Agent::Claude, 0}, {Agent::Codex, 2}};
  const std::vector<std::pair<Agent, std::int64_t>> expected = {{Agent::Codex, 2}, {Agent::Grok, 5}};
  EXPECT_EQ(sidebar_agent_entries(counts), expected);
  EXPECT_EQ(sidebar_agent_entries({{Agent::Grok, 5}, {Agent::Claude, 0}}).size(), 1u);
}

TEST(SessionSteps, ChildLabelsCountFromOne) {
  const SubagentEntry children[] = {{"k1", "plan"}, {"k2", ""}, {"k3", ""}};
  const auto labels = detail_child_session_labels(children);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].label, "#1 plan");
  EXPECT_EQ(labels[1].label, "#2 #2");
  EXPECT_EQ(labels[2].label, "#3 #3");
  EXPECT_EQ(labels[2].key, "k3");
}

// One resume case; a null parent means a main session, any other makes the session a sub-agent of
// that key.
struct Resume {
  const char* name;
  model::Agent agent;
  const char* key;
  const char* parent;
  const char* project;
  std::optional<std::string> expected;
};

TEST(SessionSteps, ResumeCommandText) {
  const Resume cases[] = {
      {"plain", Agent::Claude, "claude:abc-1", nullptr, "/w/p", "cd '/w/p' && claude --resume abc-1"},
      {"apostrophe", Agent::Codex, "codex:x", nullptr, "/w/it's", "cd '/w/it'\\''s' && codex resume x"},
      {"no project", Agent::Claude, "claude:abc", nullptr, "", "claude --resume abc"},
      {"no resume command", Agent::PopAgent, "popagent:abc", nullptr, "/w", std::nullopt},
      {"id with ;", Agent::Claude, "claude:a;rm -rf ~", nullptr, "", "claude --resume 'a;rm -rf ~'"},
      {"id with $()", Agent::Claude, "claude:$(x)", nullptr, "", "claude --resume '$(x)'"},
      {"sub-agent", Agent::Claude, "claude:parent/agent-1", "claude:parent", "", "claude --resume parent"},
  };
  for (const Resume& c : cases) {
    model::SessionInfo s;
    s.agent = c.agent;
    s.key = c.key;
    if (c.parent) {
      s.kind = model::SessionKind::Subagent;
      s.parent_key = c.parent;
    }
    s.project_path = c.project;
    EXPECT_EQ(resume_command_text(s), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace lumivore::workbench
