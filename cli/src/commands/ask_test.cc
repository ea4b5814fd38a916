#include "commands/ask.h"

#include <gtest/gtest.h>

#include "commands/ai_tools_fake_test.h"
#include "base/redact.h"
#include "cli_process_test.h"

namespace lumivore_cli {
namespace {

using testing::run_cli;

TEST(AskQuestion, OptionsAreLeftOutWhereverTheyStand) {
  const struct {
    Args args;
    const char* question;
  } cases[] = {
      {{"ask", "how", "--json", "many"}, "how many"},
      {{"ask", "--json"}, ""},
      {{"ask", " "}, " "},
      {{"ask", "-", "--", "x"}, "- x"},  // "--" alone is an option, "-" is not
      {{"ask"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(question_of(c.args), c.question);
}

TEST(AskQuestion, PlanInDebugNotation) {
  lumivore_core::history::Plan plan;
  EXPECT_EQ(plan_debug(plan), "Plan { queries: [], from: None, to: None, agent: None }");
  plan.queries = {"flaky test", "say \"hi\""};
  plan.from = "2024-01-01";
  plan.agent = "codex";
  EXPECT_EQ(plan_debug(plan),
            "Plan { queries: [\"flaky test\", \"say \\\"hi\\\"\"], from: Some(\"2024-01-01\"), to: None, "
            "agent: Some(\"codex\") }");
}

class AskCommandTest : public testing::AiCommandTest {};

TEST_F(AskCommandTest, AQuestionOfOptionsOrBlanksIsAUsageError) {
  for (const Args& args : {Args{"ask"}, Args{"ask", "--json"}, Args{"ask", "  "}}) {
    const auto run = run_cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: usage: lumivore-cli ask <question>\n");
  }
}

// A claude that plans a search for `query` when asked for a plan (the
// planning system prompt asks for JSON) and otherwise answers citing [1].
void planning_claude(const std::filesystem::path& bin, const std::string& query) {
  std::string body = R"sh(while IFS= read -r line || [ -n "$line" ]; do :; done
usage='"usage":{"input_tokens":10,"output_tokens":2},"modelUsage":{"claude-fake-1":{}}'
case "$*" in
  *JSON*) printf '%s' '{"type":"result","result":"{\"queries\":[\"QUERY\"]}",'"$usage}" ;;
  *) printf '%s' '{"type":"result","result":"It was fixed [1].",'"$usage}" ;;
esac
)sh";
  body.replace(body.find("QUERY"), 5, query);
  lumivore_core::testing::write_script(bin / "claude", body);
}

TEST_F(AskCommandTest, PrintsThePlanTheAnswerAndItsSources) {
  session(lumivore_core::model::Agent::Claude, "claude:s1", {1704067200000}, {}, "Parser work");
  planning_claude(bin(), "parser");
  choose(lumivore_core::settings::AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"ask", "what", "--json", "happened"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.starts_with(
      "plan Plan { queries: [\"parser\"], from: None, to: None, agent: None } · 1 sources · "
      "in 20 / out 4 tokens · "))
      << run.err;
  EXPECT_TRUE(run.err.ends_with("\n\n")) << run.err;
  EXPECT_EQ(run.out, "It was fixed [1].\n\n[1] Parser work · Claude Code · alpha · claude:s1\n");
}

// "--prompt" prints the planning prompt, redacted, and calls no tool.
TEST_F(AskCommandTest, PromptPrintsThePlanningPromptAndRunsNothing) {
  fake_claude();
  choose(lumivore_core::settings::AiChoice{"claude", "sonnet", std::nullopt});
  const std::string secret = "ghp_abcdefghijklmnopqrstuvwxyz0123456789";
  const auto run = run_cli({"ask", "why", "--prompt", "did", secret, "leak"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "claude.args")) << "the tool ran";
  EXPECT_EQ(run.out, lumivore_core::redact::redact(lumivore_core::history::planning_prompt_now(
                         "why did " + secret + " leak")) + "\n");
  EXPECT_EQ(run.out.find(secret), std::string::npos);
  EXPECT_NE(run.err.find("nothing was sent"), std::string::npos) << run.err;
}

TEST_F(AskCommandTest, ASearchWithoutHitsHasNoSourceLines) {
  session(lumivore_core::model::Agent::Claude, "claude:s1", {1704067200000}, {}, "Parser work");
  planning_claude(bin(), "zebra");
  choose(lumivore_core::settings::AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"ask", "anything?"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(" · 0 sources · "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "It was fixed [1].\n\n");
}

}  // namespace
}  // namespace lumivore_cli
