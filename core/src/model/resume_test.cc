/*
 * Checks resume_command against ids holding shell metacharacters, an apostrophe, a line feed, an
 * empty id, a sub-agent and an agent with no resume command. In every expected line the id stays
 * one shell word.
 */
#include "model/resume.h"

#include <gtest/gtest.h>

namespace lumivore_core::model {
namespace {

TEST(ResumeTest, NativeIdIsOneShellWord) {
  struct Case {
    const char* name;
    Agent agent;
    const char* key;
    const char* parent;  // a sub-agent's
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"safe id as is", Agent::Claude, "claude:abc-1.2_x", nullptr, "claude --resume abc-1.2_x"},
      {"command separator", Agent::Claude, "claude:a;rm -rf ~", nullptr, "claude --resume 'a;rm -rf ~'"},
      {"substitution", Agent::Codex, "codex:$(touch x)", nullptr, "codex resume '$(touch x)'"},
      {"apostrophe", Agent::Claude, "claude:it's", nullptr, "claude --resume 'it'\\''s'"},
      {"newline", Agent::Claude, "claude:a\ntouch x", nullptr, "claude --resume 'a\ntouch x'"},
      {"empty id is an empty word", Agent::Codex, "codex", nullptr, "codex resume ''"},
      {"sub-agent resumes its parent", Agent::Claude, "claude:p/agent-1", "claude:p; x", "claude --resume 'p; x'"},
      {"agent without a resume command", Agent::PopAgent, "popagent:abc", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SessionInfo s;
    s.agent = c.agent;
    s.key = c.key;
    // Only a case with a parent becomes a sub-agent; the others keep the default Main kind and no
    // parent key.
    if (c.parent) {
      s.kind = SessionKind::Subagent;
      s.parent_key = c.parent;
    }
    EXPECT_EQ(resume_command(s), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace lumivore_core::model
