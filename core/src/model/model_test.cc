/*
 * Pins the agent vocabulary and the kind texts that the index stores, along with FileDelta::make's
 * bookkeeping and native_id_of's split. Any change to the agent table's order, ids, variant names,
 * display names or resume prefixes fails here. The same goes for the kind fallbacks.
 */
#include "model/model.h"

#include <gtest/gtest.h>

#include <set>

namespace lumivore_core::model {
namespace {

// For each ordinal, checks that all() is in ordinal order and that ids and variant names
// round-trip. It also checks that ids hold no upper-case letter, and through the set's size, that
// all twelve ids are distinct.
TEST(AgentTest, IdsRoundTripInOrdinalOrder) {
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < Agent::kCount; ++i) {
    const Agent a = Agent::all()[i];
    EXPECT_EQ(a.ordinal(), i);
    EXPECT_EQ(Agent::parse(a.id()), a);
    EXPECT_EQ(Agent::from_variant_name(a.variant_name()).value(), a);
    for (char c : a.id()) EXPECT_FALSE(c >= 'A' && c <= 'Z');
    ids.insert(a.id());
  }
  EXPECT_EQ(ids.size(), Agent::kCount);
}

TEST(AgentTest, ParseIsExact) {
  // The cases cover an exact match, a case difference, a bare prefix, a leading or trailing space,
  // and the empty text.
  const std::vector<std::pair<std::string, std::optional<Agent>>> cases = {
      {"workbuddy", Agent::WorkBuddy}, {"WorkBuddy", std::nullopt}, {"pi", Agent::Pi},
      {"p", std::nullopt},             {"Claude", std::nullopt},    {" claude", std::nullopt},
      {"claude ", std::nullopt},       {"", std::nullopt},          {"dsh", Agent::Dsh},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Agent::parse(text), want) << text;
  // Fixes the last enumerator at ordinal 11, so appending or moving an agent must update this
  // test.
  EXPECT_EQ(Agent(Agent::WorkBuddy).ordinal(), 11u);
}

TEST(AgentTest, DisplayNamesAndResumeCommands) {
  // One row per agent: display name plus the resume command for the id "abc". A nullopt row marks
  // an agent with no command.
  const std::vector<std::tuple<Agent, std::string_view, std::optional<std::string>>> cases = {
      {Agent::Claude, "Claude Code", "claude --resume abc"},
      {Agent::Codex, "Codex", "codex resume abc"},
      {Agent::Cursor, "Cursor", "cursor-agent --resume abc"},
      {Agent::Kimi, "Kimi Code", "kimi --session abc"},
      {Agent::OpenCode, "OpenCode", "opencode --session abc"},
      {Agent::Omp, "Oh My Pi", "omp --resume abc"},
      {Agent::Pi, "Pi", "pi --session abc"},
      {Agent::PopAgent, "PopAgent", std::nullopt},
      {Agent::Grok, "Grok Build", "grok --resume abc"},
      {Agent::Dsh, "DeepSeek Harness", "dsh --profile tui --resume abc"},
      {Agent::CodeBuddy, "CodeBuddy Code", "codebuddy --resume abc"},
      {Agent::WorkBuddy, "WorkBuddy", std::nullopt},
  };
  for (const auto& [agent, name, resume] : cases) {
    EXPECT_EQ(agent.display_name(), name);
    EXPECT_EQ(agent.resume_command("abc"), resume) << agent.id();
  }
  // A native id with a space is passed through without quoting.
  EXPECT_EQ(Agent(Agent::Claude).resume_command("a b"), "claude --resume a b");
}

TEST(AgentTest, VariantNamesAreCaseSensitive) {
  // A failed Result tests false.
  EXPECT_FALSE(Agent::from_variant_name("claude"));
  EXPECT_EQ(*Agent::from_variant_name("Claude"), Agent::Claude);
}

TEST(KindTest, ParsingFallsBackToDefaults) {
  EXPECT_EQ(parse_session_kind("subagent"), SessionKind::Subagent);
  EXPECT_EQ(parse_session_kind("internal"), SessionKind::Internal);
  EXPECT_EQ(parse_session_kind("Subagent"), SessionKind::Main);
  EXPECT_EQ(parse_session_kind(""), SessionKind::Main);
  // Every MsgKind survives to_text followed by parse_msg_kind.
  for (auto k : {MsgKind::User, MsgKind::Assistant, MsgKind::Thinking, MsgKind::ToolCall, MsgKind::ToolResult,
                 MsgKind::Meta})
    EXPECT_EQ(parse_msg_kind(to_text(k)), k);
  EXPECT_EQ(parse_msg_kind("tool_use"), MsgKind::Meta);
  EXPECT_EQ(to_text(SessionKind::Subagent), "subagent");
}

TEST(FileDeltaTest, MakeSetsBookkeeping) {
  // The path holds the byte 0xFF, which is not valid UTF-8. make turns it into U+FFFD, the bytes
  // EF BF BD.
  adapters::FileRef f{"/logs/a\xFF.jsonl", 42, 7, Agent::Codex};
  FileDelta d0 = FileDelta::make(f, 0, "codex:x");
  EXPECT_TRUE(d0.full_replace);
  EXPECT_EQ(d0.offset, 0u);
  EXPECT_EQ(d0.path, "/logs/a\xEF\xBF\xBD.jsonl");
  EXPECT_EQ(d0.agent, Agent::Codex);
  EXPECT_EQ(d0.size, 42u);
  EXPECT_EQ(d0.key, "codex:x");
  // A nonzero start is an incremental parse: no full replace, and with an empty key the session
  // fields stay unset.
  FileDelta d1 = FileDelta::make(f, 1, "");
  EXPECT_FALSE(d1.full_replace);
  EXPECT_EQ(d1.offset, 1u);
  EXPECT_FALSE(d1.kind);
  EXPECT_TRUE(d1.state.empty());
}

// Only the first colon splits the key, so later colons stay in the native id.
TEST(SessionKeyTest, NativeIdIsAfterFirstColon) {
  EXPECT_EQ(native_id_of("claude:a/b"), "a/b");
  EXPECT_EQ(native_id_of("cursor:x:y"), "x:y");
  EXPECT_EQ(native_id_of("nocolon"), "");
}

}  // namespace
}  // namespace lumivore_core::model
