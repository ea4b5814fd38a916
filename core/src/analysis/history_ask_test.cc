/*
 * Tests ask end to end against an index holding one Claude session titled Lexer, with TZ set to
 * UTC. Scripted engines hand out queued replies or refusals in order and record each call's
 * effort, system text and prompt. The cases check three things: that planning runs at the lowest
 * effort and answering at the configured one, that a reply without a plan falls back to the
 * question's start, and which call's fall-back note reaches the answer.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/runner.h"
#include "analysis/history.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore_core::history {
namespace {

// An engine that answers from a script and records what it was asked.
class ScriptedEngine : public engine::Engine {
 public:
  // One recorded run. effort is whatever the runner passed for this choice, nullopt when it passed
  // none.
  struct Call {
    std::optional<std::string> effort;
    std::string system;
    std::string prompt;
  };

  // effort_levels hands out these views, so the texts they point at must outlive the engine; the
  // fixture passes string literals.
  explicit ScriptedEngine(std::vector<std::string_view> efforts) : efforts_(std::move(efforts)) {}

  // Every queued reply reports 100 input and 10 output tokens, so a plan plus an answer sums to
  // 200 and 20.
  void answer(std::string text, std::string model = "m1") {
    engine::Reply r;
    r.text = std::move(text);
    r.model = std::move(model);
    r.input_tokens = 100;
    r.output_tokens = 10;
    script_.emplace_back(std::move(r));
  }
  // A refusal is consumed from the same queue as replies, in the order it was added.
  void refuse(std::string message) { script_.emplace_back(fail(std::move(message))); }

  model::Agent agent() const override { return model::Agent::Claude; }
  std::optional<std::filesystem::path> command() const override { return "/bin/true"; }
  std::span<const std::string_view> effort_levels() const override { return efforts_; }
  bool logs_effort() const override { return false; }
  Result<engine::Reply> run(std::string_view, const std::optional<std::string>& effort, std::string_view system,
                            std::string_view prompt) const override {
    // The call is recorded before the script is read, so calls() also counts runs that failed or
    // found the script empty.
    calls_.push_back(Call{effort, std::string(system), std::string(prompt)});
    if (script_.empty()) return fail("no scripted reply");
    Result<engine::Reply> r = std::move(script_.front());
    script_.pop_front();
    return r;
  }

  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<std::string_view> efforts_;
  // Mutable because run must stay const to match the engine interface.
  mutable std::deque<Result<engine::Reply>> script_;
  mutable std::vector<Call> calls_;
};

class HistoryAskTest : public ::testing::Test {
 protected:
  HistoryAskTest() {
    env_.set("TZ", "UTC");
    ::tzset();
    model::FileDelta d;
    d.agent = model::Agent::Claude;
    d.path = "/logs/a";
    d.key = "claude:a";
    d.kind = model::SessionKind::Main;
    d.custom_title = "Lexer";
    // 2024-01-01T00:00:00Z in milliseconds, the date the prompts and excerpts of these tests show.
    d.created_at = d.updated_at = 1'704'067'200'000;
    d.full_replace = true;
    model::MsgRow m;
    m.kind = model::MsgKind::User;
    m.text = "the lexer drops tokens";
    m.ts = 1'704'067'200'000;
    d.messages.push_back(m);
    d.user_msgs = 1;
    // db_ points into the index held by index_, so it stays valid only while index_ holds a value.
    index_.emplace(dir_ / "index.db");
    index_->apply({d});
    db_ = &index_->reader();
  }
  ~HistoryAskTest() override { ::tzset(); }

  // The primary lists the efforts "low" then "high" and is configured at "high". The fallback has
  // no effort levels and no configured effort.
  engine::AiRunner runner(bool with_fallback) {
    engine::AiRunner r;
    r.primary = engine::RunnerChoice{primary_, "claude", "opus", "high"};
    if (with_fallback) r.fallback = engine::RunnerChoice{fallback_, "codex", "gpt", std::nullopt};
    return r;
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::optional<testing::TestIndex> index_;
  index::Reader* db_ = nullptr;
  std::shared_ptr<ScriptedEngine> primary_ = std::make_shared<ScriptedEngine>(std::vector<std::string_view>{"low", "high"});
  std::shared_ptr<ScriptedEngine> fallback_ = std::make_shared<ScriptedEngine>(std::vector<std::string_view>{});
};

TEST_F(HistoryAskTest, PlansCheaplyThenAnswersFromTheExcerpts) {
  // Prose around the object still parses, because parse_plan reads the text between the first "{"
  // and the last "}".
  primary_->answer("Plan: {\"queries\": [\"lexer drops\"]}");
  primary_->answer("**结论：**见 [1]", "opus-4");
  // A null store means no AI review line in the excerpts.
  const auto a = ask(*db_, nullptr, runner(false), "lexer?");
  ASSERT_TRUE(a) << a.error().to_string();
  ASSERT_EQ(primary_->calls().size(), 2u);
  EXPECT_EQ(primary_->calls()[0].effort, "low");
  EXPECT_EQ(primary_->calls()[0].system, kPlanSystem);
  EXPECT_TRUE(primary_->calls()[0].prompt.starts_with("今天是 "));
  EXPECT_EQ(primary_->calls()[1].effort, "high");
  EXPECT_EQ(primary_->calls()[1].system, kAnswerSystem);
  // The indexed session has no project path, so the project field is empty and leaves two spaces
  // before the separator.
  EXPECT_TRUE(primary_->calls()[1].prompt.starts_with("问题：lexer?\n\n检索到的会话：\n\n[1] Lexer（Claude Code · 项目  · "))
      << primary_->calls()[1].prompt;
  // markdown::tidy moves the colon out of the bold span.
  EXPECT_EQ(a->answer, "**结论**：见 [1]");
  EXPECT_EQ(a->plan, (Plan{{"lexer drops"}, {}, {}, {}}));
  ASSERT_EQ(a->sources.size(), 1u);
  EXPECT_EQ(a->sources[0].key, "claude:a");
  EXPECT_EQ(a->model, "opus-4");
  EXPECT_FALSE(a->note);
  EXPECT_EQ(a->input_tokens, 200u);
  EXPECT_EQ(a->output_tokens, 20u);
}

// A reply without a plan searches for the question's first 12 characters;
// finding nothing, the answer is still asked for.
TEST_F(HistoryAskTest, NoPlanSearchesTheQuestionsStart) {
  // No braces, so parse_plan gives the default plan and ask falls back to the question's start.
  primary_->answer("I cannot help with that.");
  primary_->answer("没有找到");
  const auto a = ask(*db_, nullptr, runner(false), "zzzzzzzzzzzzzz what");
  ASSERT_TRUE(a) << a.error().to_string();
  EXPECT_EQ(a->plan.queries, (std::vector<std::string>{"zzzzzzzzzzzz"}));
  EXPECT_TRUE(a->sources.empty());
  // With nothing found, the answering prompt ends with the no-sessions line rather than a list of
  // excerpts.
  EXPECT_TRUE(primary_->calls()[1].prompt.ends_with("（没有检索到相关会话）"));
}

TEST_F(HistoryAskTest, TheNoteComesFromTheCallThatFellBack) {
  // The primary's refusal sends planning to the fallback. The answer's note carries the primary's
  // message, because the answering call that follows did not fall back.
  primary_->refuse("planner down");
  fallback_->answer("{\"queries\": [\"lexer\"]}");
  primary_->answer("ok");
  auto a = ask(*db_, nullptr, runner(true), "q");
  ASSERT_TRUE(a) << a.error().to_string();
  ASSERT_TRUE(a->note);
  EXPECT_NE(a->note->find("planner down"), std::string::npos) << *a->note;

  // The queues are empty after the first ask, so this round starts fresh: planning succeeds on the
  // primary and answering falls back.
  primary_->answer("{\"queries\": [\"lexer\"]}");
  primary_->refuse("answer down");
  fallback_->answer("ok");
  a = ask(*db_, nullptr, runner(true), "q");
  ASSERT_TRUE(a) << a.error().to_string();
  ASSERT_TRUE(a->note);
  EXPECT_NE(a->note->find("answer down"), std::string::npos) << *a->note;

  // Without a fallback, a refused planning call makes ask fail before any search.
  primary_->refuse("down");
  EXPECT_FALSE(ask(*db_, nullptr, runner(false), "q"));
}

}  // namespace
}  // namespace lumivore_core::history
