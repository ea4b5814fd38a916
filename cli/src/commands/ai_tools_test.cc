/*
 * Runs the built CLI under the AiCommandTest fixture to check ai-test and ai-agents end to end.
 * The fake agent tools are shell scripts in the fixture's bin directory, which is the only PATH
 * the fake login shell reports, so each test decides which tools exist. session() fills the index
 * with usage rows whose tokens feed the ai-agents listing.
 */
#include "commands/ai_tools.h"

#include <gtest/gtest.h>

#include <regex>

#include "commands/ai_tools_fake_test.h"
#include "cli_process_test.h"
#include "base/timefmt.h"

namespace lumivore_cli {
namespace {

using lumivore_core::model::Agent;
using testing::run_cli;

// This empty subclass gives these tests their own suite name over the shared fixture.
class AiToolsCommandTest : public testing::AiCommandTest {};

TEST_F(AiToolsCommandTest, AiTestRefusesMissingOrUnusableAgents) {
  // Each case holds the arguments after the program name and the exact stderr expected, including
  // the "Error: " prefix the CLI adds.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"ai-test"}, "Error: usage: lumivore-cli ai-test <agent> <model> [effort]\n"},
      {{"ai-test", "claude"}, "Error: usage: lumivore-cli ai-test <agent> <model> [effort]\n"},
      {{"ai-test", "Claude", "m"}, "Error: unknown agent Claude\n"},
      {{"ai-test", "cursor", "m"}, "Error: Cursor can't run in the background\n"},
  };
  for (const auto& c : cases) {
    const auto run = run_cli(c.args);
    // Every refusal exits with status 1 and leaves stdout empty.
    EXPECT_EQ(run.status, 1) << c.args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.error);
  }
}

TEST_F(AiToolsCommandTest, AiTestPrintsTheQuotedAnswerWithTimeAndTokens) {
  // The C++ "\\n" puts a backslash-n into the script's JSON, which decodes to a newline that
  // debug_quoted prints back as \n.
  fake_claude("2\\nok", "claude-fake-1", 12, 3);
  const auto run = run_cli({"ai-test", "claude", "sonnet", "high"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The seconds vary from run to run, so the regex accepts any digits with one decimal, matching
  // the %.1f format.
  const std::regex line(R"(claude-fake-1 · \d+\.\ds · in 12 / out 3 tokens · "2\\nok"\n)");
  EXPECT_TRUE(std::regex_match(run.out, line)) << run.out;
  // The fake claude logs each argument on its own line, so a flag and its value show up as
  // consecutive lines.
  EXPECT_NE(claude_args().find("--model\nsonnet\n"), std::string::npos) << claude_args();
  EXPECT_NE(claude_args().find("--effort\nhigh\n"), std::string::npos) << claude_args();
  EXPECT_NE(claude_stdin().find("1+1=?"), std::string::npos) << claude_stdin();
}

TEST_F(AiToolsCommandTest, AiTestOfAToolThatIsNotInstalledFailsWithTheEnginesError) {
  // No codex script exists in bin, so the output is the engine's own error, which names codex.
  const auto run = run_cli({"ai-test", "codex", "gpt-5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("codex"), std::string::npos) << run.err;
}

TEST_F(AiToolsCommandTest, AiAgentsSaysWhereItLookedWithoutInstalledTools) {
  // The index holds a Claude session from an hour ago, yet with no tool on PATH nothing is listed.
  session(Agent::Claude, "claude:a", {lumivore_core::timefmt::now_ms() - 3'600'000}, {{"opus", "", 100}});
  const auto run = run_cli({"ai-agents"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The parenthesised path is the fixture's bin directory, which the fake login shell prints as
  // its PATH.
  EXPECT_TRUE(run.err.starts_with("no agent tool found: looked for claude, codex, pi, grok, kimi and opencode in "
                                  "the login shell's PATH (" + bin().string() + ")"))
      << run.err;
}

TEST_F(AiToolsCommandTest, AiAgentsListsInstalledToolsByRecentUse) {
  fake_claude();
  // codex and grok are scripts that only exit 1; being present is enough for them to be listed.
  lumivore_core::testing::write_script(bin() / "codex", "exit 1\n");
  lumivore_core::testing::write_script(bin() / "grok", "exit 1\n");
  const std::int64_t t = lumivore_core::timefmt::now_ms() - 3'600'000;
  // Codex totals 500+125+9 = 634 tokens, and gpt-5 sums to 625 across its two efforts.
  session(Agent::Codex, "codex:a", {t}, {{"gpt-5", "high", 500}, {"gpt-5", "minimal", 125}, {"gpt-5-mini", "", 9}});
  session(Agent::Claude, "claude:a", {t}, {{"opus", "", 100}});
  session(Agent::Kimi, "kimi:a", {t}, {{"k2", "", 1000}});  // no kimi tool
  choose(lumivore_core::settings::AiChoice{"claude", "opus", std::nullopt});
  const auto run = run_cli({"ai-agents"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Lines are ordered by recent tokens: 634, then 100, then 0. The effort lists include efforts
  // never used here, so they are not taken from usage.
  EXPECT_EQ(run.out,
            "Codex                      634  efforts [low medium high xhigh minimal]  "
            "models [gpt-5 625, gpt-5-mini 9]\n"
            "Claude Code                100  efforts [low medium high xhigh max]  models [opus 100]\n"
            "Grok Build                   0  efforts []  models []\n");
}

TEST_F(AiToolsCommandTest, AiAgentsNeedsTheIndex) {
  // No scan has run, so no index.db exists and opening the reader fails.
  const auto run = run_cli({"ai-agents"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
}

}  // namespace
}  // namespace lumivore_cli
