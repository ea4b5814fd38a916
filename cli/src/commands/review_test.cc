#include "commands/review.h"

#include <gtest/gtest.h>

#include "commands/ai_tools_fake_test.h"
#include "cli_process_test.h"
#include "analysis/review_texts.h"
#include "testing/times.h"

namespace lumivore_cli {
namespace {

using lumivore_core::model::Agent;
using lumivore_core::settings::AiChoice;
using testing::run_cli;
namespace review = lumivore_core::review;

using lumivore_core::testing::kJan1;
using lumivore_core::testing::kHour;

std::string prefix(std::string_view outline) { return std::string(outline) + "\n\n---\n"; }

class ReviewCommandTest : public testing::AiCommandTest {
 protected:
  // Two prompts on 2024-01-01, the last answer at 10:01.
  void jan1() { session(Agent::Claude, "claude:s1", {kJan1 + 9 * kHour, kJan1 + 10 * kHour}, {{"opus", "", 5000}}); }
};

TEST_F(ReviewCommandTest, DatesThatDoNotParseEndTheRunBeforeAnyDatabase) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"day", "2026-02-30"}, "Error: input is out of range\n"},
      {{"day", "2026-xx-01"}, "Error: input contains invalid characters\n"},
      {{"week", "2026-01"}, "Error: premature end of input\n"},
      {{"week", "2026-01-01x", "--prompt"}, "Error: trailing input\n"},
  };
  for (const auto& c : cases) {
    const auto run = run_cli(c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.err, c.error) << c.args[1];
  }
  EXPECT_FALSE(std::filesystem::exists(index_path()));
}

TEST_F(ReviewCommandTest, DayPromptPrintsTheUserPromptWithoutAnyAi) {
  jan1();
  const auto run = run_cli({"day", "2024-01-01", "--prompt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(prefix(review::kDayOutline))) << run.out;
  EXPECT_TRUE(run.out.ends_with("\n"));
  EXPECT_TRUE(run.err.starts_with("2024-01-01: 1 sessions, 2 prompts, you active ")) << run.err;
  EXPECT_FALSE(stored("day:2024-01-01"));
}

TEST_F(ReviewCommandTest, DayWithoutSessionsShowsItsSummaryAndFails) {
  jan1();
  const auto run = run_cli({"day", "2024-01-02"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("2024-01-02: 0 sessions, 0 prompts")) << run.err;
  EXPECT_TRUE(run.err.ends_with("\nError: no activity on 2024-01-02\n")) << run.err;
}

TEST_F(ReviewCommandTest, DayAsksTheToolAndStoresTheReport) {
  jan1();
  fake_claude("the day went well", "claude-fake-1", 120, 30);
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"day", "2024-01-01"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "the day went well\n");
  EXPECT_NE(run.err.find("chars → claude …\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("claude-fake-1 · in 120 / out 30 tokens · "), std::string::npos) << run.err;
  EXPECT_TRUE(claude_stdin().starts_with(prefix(review::kDayOutline))) << claude_stdin();
  EXPECT_NE(claude_args().find("--system-prompt\n" + std::string(review::kDaySystemPrompt) + "\n"), std::string::npos);

  const auto first = stored("day:2024-01-01");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->model, "claude-fake-1");
  EXPECT_EQ(first->input_tokens, 120);
  EXPECT_EQ(first->output_tokens, 30);
  EXPECT_EQ(first->basis, kJan1 + 10 * kHour + 60'000);
  EXPECT_EQ(first->content, "the day went well");

  // A second run replaces the report.
  fake_claude("second take", "claude-fake-2");
  ASSERT_EQ(run_cli({"day", "2024-01-01"}).status, 0);
  const auto second = stored("day:2024-01-01");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->content, "second take");
  EXPECT_GE(second->created_at, first->created_at);
}

TEST_F(ReviewCommandTest, NoSavePrintsTheAnswerAndStoresNothing) {
  jan1();
  fake_claude();
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"day", "2024-01-01", "--no-save"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "the answer\n");
  EXPECT_FALSE(stored("day:2024-01-01"));
}

TEST_F(ReviewCommandTest, AFallbackAnswerIsNotedBeforeTheAnswer) {
  jan1();
  fake_claude("from the fallback", "claude-fake-1");
  lumivore_core::testing::write_script(bin() / "codex", "exit 2\n");
  choose(AiChoice{"codex", "gpt-5", std::nullopt}, AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"day", "2024-01-01"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t tokens = run.err.find("claude-fake-1 · in 12 / out 3 tokens");
  const std::size_t note = run.err.find("\n\n(preferred model failed, used the fallback: Codex · gpt-5：");
  EXPECT_NE(tokens, std::string::npos) << run.err;
  EXPECT_NE(note, std::string::npos) << run.err;
  EXPECT_LT(tokens, note);
  EXPECT_TRUE(run.err.ends_with(")\n\n")) << run.err;
  EXPECT_EQ(run.out, "from the fallback\n");
  const auto saved = stored("day:2024-01-01");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->model, "claude-fake-1");

  // Without saving, the note is not shown either.
  const auto unsaved = run_cli({"day", "2024-01-01", "--no-save"});
  EXPECT_EQ(unsaved.err.find("preferred model failed"), std::string::npos) << unsaved.err;
}

TEST_F(ReviewCommandTest, AFailedCallStoresNothing) {
  jan1();
  failing_claude();
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"day", "2024-01-01"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("quota gone"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(stored("day:2024-01-01"));
}

TEST_F(ReviewCommandTest, WeekReadsTheStoredDailyReports) {
  jan1();
  const auto quiet = run_cli({"week", "2023-12-18", "--prompt"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(quiet.err.ends_with("Error: no activity that week\n")) << quiet.err;

  const auto run = run_cli({"week", "2024-01-01", "--prompt", "--no-audit"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(prefix(review::kWeekOutline))) << run.out;
  EXPECT_TRUE(run.err.starts_with("week of 2024-01-01: 5.0k tokens (last week 0), $")) << run.err;
  EXPECT_TRUE(run.err.ends_with("\n0 daily reports available\n")) << run.err;

  fake_claude("the week", "claude-fake-1");
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  ASSERT_EQ(run_cli({"day", "2024-01-01"}).status, 0);
  const auto full = run_cli({"week", "2024-01-01"});
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_NE(full.err.find("\n1 daily reports available\n"), std::string::npos) << full.err;
  const auto saved = stored("week:2024-01-01");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->basis, kJan1 + 7 * 24 * kHour);
  EXPECT_EQ(saved->content, "the week");

  // The seven days begin on the given date, here a Wednesday.
  const auto wednesday = run_cli({"week", "2023-12-27"});
  ASSERT_EQ(wednesday.status, 0) << wednesday.err;
  EXPECT_TRUE(wednesday.err.starts_with("week of 2023-12-27: 5.0k tokens (last week 0), $")) << wednesday.err;
  EXPECT_NE(wednesday.err.find("\n1 daily reports available\n"), std::string::npos) << wednesday.err;
  const auto prompt = run_cli({"week", "2023-12-27", "--prompt"});
  EXPECT_NE(prompt.out.find("2023-12-27 – 2024-01-02"), std::string::npos) << prompt.out;
  const auto from_wednesday = stored("week:2023-12-27");
  ASSERT_TRUE(from_wednesday);
  EXPECT_EQ(from_wednesday->basis, kJan1 + 2 * 24 * kHour);
}

TEST_F(ReviewCommandTest, AnalyzeReviewsOneSession) {
  jan1();
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"analyze"}, "Error: usage: lumivore-cli analyze <session-key> [--prompt]\n"},
      {{"analyze", "claude:nope"}, "Error: no such session\n"},
      {{"analyze", "--prompt", "claude:s1"}, "Error: no such session\n"},
  };
  for (const auto& c : cases) {
    const auto run = run_cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error);
  }

  const auto prompt = run_cli({"analyze", "claude:s1", "--prompt"});
  ASSERT_EQ(prompt.status, 0) << prompt.err;
  EXPECT_TRUE(prompt.out.starts_with(prefix(review::kSessionOutline))) << prompt.out;

  fake_claude("a session review", "claude-fake-1", 7, 8);
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"analyze", "claude:s1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(claude_args().find(std::string(review::kSessionSystemPrompt)), std::string::npos);
  const auto saved = stored("session:claude:s1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->basis, kJan1 + 10 * kHour + 60'000);
  EXPECT_EQ(saved->input_tokens, 7);
  EXPECT_EQ(saved->output_tokens, 8);
}

TEST_F(ReviewCommandTest, PromptPrintsExactlyWhatTheToolIsSent) {
  jan1();
  fake_claude("the day went well", "claude-fake-1");
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  ASSERT_EQ(run_cli({"day", "2024-01-01"}).status, 0);
  const std::vector<std::string> cases[] = {
      {"day", "2024-01-01"}, {"week", "2024-01-01"}, {"week", "2023-12-27", "--no-audit"}, {"analyze", "claude:s1"}};
  for (const auto& args : cases) {
    std::vector<std::string> with_prompt = args;
    with_prompt.push_back("--prompt");
    const auto printed = run_cli(with_prompt);
    ASSERT_EQ(printed.status, 0) << printed.err;
    std::vector<std::string> unsaved = args;
    unsaved.push_back("--no-save");
    ASSERT_EQ(run_cli(unsaved).status, 0) << args[0];
    ASSERT_TRUE(printed.out.ends_with("\n"));
    const std::string prompt = printed.out.substr(0, printed.out.size() - 1);
    // The fake tool records its standard input line by line, adding a line
    // feed to a last line without one.
    EXPECT_EQ(claude_stdin(), prompt.ends_with("\n") ? prompt : prompt + "\n") << args[0];
  }
  // The week's prompt carries the stored daily report.
  EXPECT_NE(run_cli({"week", "2024-01-01", "--prompt"}).out.find("the day went well"), std::string::npos);
}

// A secret in the session reaches neither the printed prompt nor the tool.
TEST_F(ReviewCommandTest, PromptIsPrintedRedactedAsTheToolGetsIt) {
  const std::string secret = "ghp_abcdefghijklmnopqrstuvwxyz0123456789";
  session(Agent::Claude, "claude:k", {kJan1 + 9 * kHour}, {}, "deploy with " + secret);
  fake_claude();
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto printed = run_cli({"analyze", "claude:k", "--prompt"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out.find(secret), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("deploy with ‹redacted:github-token›"), std::string::npos) << printed.out;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "claude.stdin")) << "the tool ran";
  ASSERT_EQ(run_cli({"analyze", "claude:k", "--no-save"}).status, 0);
  // The printout ends the prompt with a line feed of its own; the fake tool
  // records its input line by line.
  const std::string prompt = printed.out.substr(0, printed.out.size() - 1);
  EXPECT_EQ(claude_stdin(), prompt.ends_with("\n") ? prompt : prompt + "\n");
}

TEST_F(ReviewCommandTest, WithoutAnAiChoiceTheRunFailsBeforeAnyCall) {
  jan1();
  choose(std::nullopt);
  const auto run = run_cli({"day", "2024-01-01"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("还没有选择用哪个 agent 来分析"), std::string::npos) << run.err;
}

TEST(ReviewTexts, OutlinesHaveTheirLinesAndNoFinalLineFeed) {
  const struct {
    std::string_view text;
    std::size_t lines;
  } cases[] = {{review::kDayOutline, 17}, {review::kWeekOutline, 13}, {review::kSessionOutline, 13}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n')) + 1, c.lines);
    EXPECT_TRUE(c.text.starts_with("请按以下结构输出：\n"));
    EXPECT_NE(c.text.back(), '\n');
  }
  EXPECT_EQ(review::user_prompt("O", "data"), "O\n\n---\ndata");
}

}  // namespace
}  // namespace lumivore_cli
