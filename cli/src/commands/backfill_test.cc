#include "commands/backfill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>

#include "commands/ai_tools_fake_test.h"
#include "analysis/days.h"
#include "cli_process_test.h"
#include "base/timefmt.h"
#include "testing/times.h"

namespace lumivore_cli {
namespace {

using lumivore_core::model::Agent;
using lumivore_core::settings::AiChoice;
using testing::run_cli;

using lumivore_core::testing::kJan1;
using lumivore_core::testing::kDay;
using lumivore_core::testing::kHour;

// "%Y-%m-%d" of a UTC day.
std::string analysis_date(std::chrono::sys_days day) {
  return lumivore_core::analysis::format_date(lumivore_core::analysis::Date(day));
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The job lines ("ok ..." / "fail ...") sorted, each reduced to its
// status and id; and the other lines in order.
struct BackfillOutput {
  std::vector<std::string> jobs;
  std::vector<std::string> rest;
};

BackfillOutput read_output(const std::string& out) {
  static const std::regex ok(R"(ok (\d+)/(\d+) (\S+) · (\S+)( \(fallback\))? · (\d+)\+(\d+) · \d+s)");
  static const std::regex failed(R"(fail (\d+)/(\d+) (\S+) · (.*))");
  BackfillOutput r;
  for (const std::string& line : lines(out)) {
    std::smatch m;
    if (std::regex_match(line, m, ok)) {
      r.jobs.push_back("ok " + m[1].str() + "/" + m[2].str() + " " + m[3].str() + " " + m[4].str() + m[5].str());
    } else if (std::regex_match(line, m, failed)) {
      r.jobs.push_back("fail " + m[1].str() + "/" + m[2].str() + " " + m[3].str() + " " + m[4].str());
    } else {
      r.rest.push_back(line);
    }
  }
  std::sort(r.jobs.begin(), r.jobs.end());
  return r;
}

class BackfillCommandTest : public testing::AiCommandTest {
 protected:
  // Active days: Monday and Tuesday of the first week, the Wednesday of the
  // next; claude:s3 has no prompt and gets no review.
  void history() {
    session(Agent::Claude, "claude:s1", {kJan1 + 9 * kHour}, {{"opus", "", 100}});
    session(Agent::Claude, "claude:s2", {kJan1 + kDay + 9 * kHour}, {{"opus", "", 100}});
    session(Agent::Codex, "codex:s4", {kJan1 + 9 * kDay + 9 * kHour}, {{"gpt-5", "", 100}});
    session(Agent::Claude, "claude:s3", {});
  }
};

TEST_F(BackfillCommandTest, ProducesEveryMissingReviewKindByKind) {
  history();
  fake_claude("a review", "claude-sonnet-fake", 10, 2);
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"backfill", "--jobs", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "Claude Code · sonnet, 2 at a time\n"
            "== daily reports: 3 to generate\n"
            "== weekly reports: 2 to generate\n"
            "== session reviews: 3 to generate\n");
  const BackfillOutput out = read_output(run.out);
  EXPECT_EQ(out.jobs, (std::vector<std::string>{
                          "ok 1/2 week:2024-01-01 claude-sonnet-fake",
                          "ok 1/3 day:2024-01-01 claude-sonnet-fake",
                          "ok 1/3 session:codex:s4 claude-sonnet-fake",
                          "ok 2/2 week:2024-01-08 claude-sonnet-fake",
                          "ok 2/3 day:2024-01-02 claude-sonnet-fake",
                          "ok 2/3 session:claude:s2 claude-sonnet-fake",
                          "ok 3/3 day:2024-01-10 claude-sonnet-fake",
                          "ok 3/3 session:claude:s1 claude-sonnet-fake",
                      }));
  EXPECT_EQ(out.rest, (std::vector<std::string>{
                          "done daily reports · tokens so far in 30 / out 6",
                          "done weekly reports · tokens so far in 50 / out 10",
                          "done session reviews · tokens so far in 80 / out 16",
                          "failed jobs: 0",
                      }));
  const auto week = stored("week:2024-01-08");
  ASSERT_TRUE(week);
  EXPECT_EQ(week->model, "claude-sonnet-fake");
  EXPECT_EQ(week->basis, kJan1 + 14 * kDay);

  // Everything is stored by a model that contains the primary's text.
  const auto again = run_cli({"backfill", "--jobs", "40"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err,
            "Claude Code · sonnet, 16 at a time\n"
            "== daily reports: 0 to generate\n"
            "== weekly reports: 0 to generate\n"
            "== session reviews: 0 to generate\n");

  // A new primary model makes every review due again; --force and --only
  // redo one kind.
  choose(AiChoice{"claude", "opus", std::nullopt});
  const auto forced = run_cli({"backfill", "--only", "week", "--jobs", "0"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.err, "Claude Code · opus, 1 at a time\n== weekly reports: 2 to generate\n");
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto redo = run_cli({"backfill", "--only", "day", "--force"});
  EXPECT_EQ(redo.err, "Claude Code · sonnet, 6 at a time\n== daily reports: 3 to generate\n");
}

// pi is handed "provider/id" as two options and names the id alone in its
// answers: what it stored counts as the primary's.
TEST_F(BackfillCommandTest, PiReviewsCountByTheModelPiReports) {
  history();
  lumivore_core::testing::write_script(
      bin() / "pi",
      "cat > /dev/null\n"
      "printf '%s\\n' '{\"type\":\"message_end\",\"message\":{\"role\":\"assistant\",\"model\":\"glm-4.6\","
      "\"content\":[{\"type\":\"text\",\"text\":\"a review\"}],\"usage\":{\"input\":5,\"output\":1}}}'\n");
  choose(AiChoice{"pi", "zai/glm-4.6", std::nullopt});
  const auto first = run_cli({"backfill", "--only", "session"});
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  EXPECT_EQ(first.err, "Pi · zai/glm-4.6, 6 at a time\n== session reviews: 3 to generate\n");
  EXPECT_EQ(stored("session:claude:s1")->model, "glm-4.6");
  const auto again = run_cli({"backfill", "--only", "session"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "Pi · zai/glm-4.6, 6 at a time\n== session reviews: 0 to generate\n");
}

TEST_F(BackfillCommandTest, TodayAndTheCurrentWeekAreNeverListed) {
  using std::chrono::days;
  using std::chrono::floor;
  const std::int64_t now = lumivore_core::timefmt::now_ms();
  const auto today = floor<days>(std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(now)));
  session(Agent::Claude, "claude:today", {now}, {{"opus", "", 100}});
  session(Agent::Claude, "claude:yesterday", {now - kDay}, {{"opus", "", 100}});
  fake_claude();
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"backfill", "--jobs", "1"});
  if (floor<days>(std::chrono::system_clock::now()) != today) GTEST_SKIP() << "the day changed during the run";
  ASSERT_EQ(run.status, 0) << run.err;
  // Yesterday's week is listed only once it is over, that is when today is
  // a Monday (the fixture's clock is UTC).
  const bool monday = std::chrono::weekday(today) == std::chrono::Monday;
  EXPECT_EQ(run.err, std::string("Claude Code · sonnet, 1 at a time\n"
                                 "== daily reports: 1 to generate\n"
                                 "== weekly reports: ") +
                         (monday ? "1" : "0") + " to generate\n== session reviews: 2 to generate\n");
  EXPECT_TRUE(stored("day:" + analysis_date(today - days(1))));
}

TEST_F(BackfillCommandTest, FailedJobsAreListedAndCounted) {
  history();
  failing_claude();
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"backfill", "--only", "session", "--jobs", "1"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(run.err.ends_with("Error: 3 reviews failed\n")) << run.err;
  const BackfillOutput out = read_output(run.out);
  ASSERT_EQ(out.jobs.size(), 3u);
  EXPECT_EQ(out.jobs[0], "fail 1/3 session:codex:s4 模型返回错误：quota gone");
  EXPECT_EQ(out.rest,
            (std::vector<std::string>{"done session reviews · tokens so far in 0 / out 0", "failed jobs: 3"}));
  EXPECT_FALSE(stored("session:claude:s1"));

  // When the fall-back fails too, the error of both has two lines; the
  // job's line holds them on one.
  lumivore_core::testing::write_script(bin() / "codex", "exit 2\n");
  choose(AiChoice{"codex", "gpt-5", std::nullopt}, AiChoice{"claude", "sonnet", std::nullopt});
  const auto both = run_cli({"backfill", "--only", "week", "--jobs", "1"});
  EXPECT_EQ(both.status, 1) << both.err;
  const BackfillOutput both_out = read_output(both.out);
  ASSERT_EQ(both_out.jobs.size(), 2u) << both.out;
  EXPECT_TRUE(both_out.jobs[0].starts_with("fail 1/2 week:2024-01-01 Codex · gpt-5：")) << both_out.jobs[0];
  EXPECT_TRUE(both_out.jobs[0].ends_with(" Claude Code · sonnet：模型返回错误：quota gone")) << both_out.jobs[0];
  EXPECT_EQ(both_out.rest.back(), "failed jobs: 2");
}

TEST_F(BackfillCommandTest, AFallbackAnswerIsStoredUnderALabelNamingThePrimary) {
  history();
  fake_claude("a review", "claude-fake-1", 10, 2);
  lumivore_core::testing::write_script(bin() / "codex", "exit 2\n");
  choose(AiChoice{"codex", "gpt-5", std::nullopt}, AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"backfill", "--only", "week", "--jobs", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.starts_with("Codex · gpt-5 (fallback Claude Code · sonnet), 1 at a time\n")) << run.err;
  EXPECT_EQ(read_output(run.out).jobs,
            (std::vector<std::string>{"ok 1/2 week:2024-01-01 claude-fake-1 (fallback)",
                                      "ok 2/2 week:2024-01-08 claude-fake-1 (fallback)"}));
  const auto week = stored("week:2024-01-01");
  ASSERT_TRUE(week);
  EXPECT_EQ(week->model, "claude-fake-1（首选 gpt-5 不可用，已改用）");
  // The label holds the primary's model, so the review counts as stored.
  const auto again = run_cli({"backfill", "--only", "week"});
  EXPECT_NE(again.err.find("== weekly reports: 0 to generate\n"), std::string::npos) << again.err;
}

TEST_F(BackfillCommandTest, OptionsAndSettingsThatEndTheRunEarly) {
  history();
  fake_claude();
  choose(std::nullopt);
  const auto unconfigured = run_cli({"backfill"});
  EXPECT_EQ(unconfigured.status, 1);
  EXPECT_NE(unconfigured.err.find("还没有选择用哪个 agent 来分析"), std::string::npos) << unconfigured.err;

  choose(AiChoice{"claude", "sonnet", std::nullopt});
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"backfill", "--jobs", "-1"}, "invalid --jobs value \"-1\": invalid digit found in string"},
      {{"backfill", "--jobs"}, "--jobs needs a value"},
      {{"backfill", "--only", "days"}, "invalid --only value \"days\": one of day, week, session"},
      {{"backfill", "--only"}, "--only needs a value"},
  };
  for (const Case& c : cases) {
    const auto run = run_cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: " + c.err + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// "--prompt" prints the prompt of every review that is missing, redacted,
// and runs no tool.
TEST_F(BackfillCommandTest, PromptPrintsEachMissingReviewsPromptAndRunsNothing) {
  history();
  fake_claude();
  choose(AiChoice{"claude", "sonnet", std::nullopt});
  const auto run = run_cli({"backfill", "--prompt", "--only", "session"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "claude.args")) << "the tool ran";
  EXPECT_EQ(run.err, "== session reviews: 3 to generate\n");
  for (const char* key : {"codex:s4", "claude:s2", "claude:s1"}) {
    EXPECT_NE(run.out.find(std::string("==> session:") + key + " <==\n请按以下结构输出："), std::string::npos) << key;
  }
  EXPECT_FALSE(stored("session:claude:s1"));

  // Without an AI choice the prompts are printed all the same.
  choose(std::nullopt);
  const auto unconfigured = run_cli({"backfill", "--prompt", "--only", "day"});
  ASSERT_EQ(unconfigured.status, 0) << unconfigured.err;
  EXPECT_NE(unconfigured.out.find("==> day:2024-01-01 <==\n"), std::string::npos) << unconfigured.out;
}

TEST_F(BackfillCommandTest, ARunWhoseWorkersCannotOpenFails) {
  history();
  // A pi choice resolves through LUMIVORE_PI alone; no job reaches it.
  lumivore_core::testing::write_script(dir_ / "pi", "exit 1\n");
  env_.set("LUMIVORE_PI", (dir_ / "pi").string()).set("LUMIVORE_AI_MODEL", "zai/glm");
  const OpenWorker broken = [](const std::filesystem::path&) -> lumivore_core::Result<WorkerConnections> {
    return lumivore_core::fail("disk full");
  };
  const auto r = backfill(index_path(), BackfillOptions{2, false, std::string("day"), false}, broken);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "no worker could run: 3 reviews left undone");
}

}  // namespace
}  // namespace lumivore_cli
