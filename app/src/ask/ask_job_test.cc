// The ask page over the real pipeline: the fixture logs scanned into the
// index and a fake "claude" on the agents' PATH.
#include "ask/ask_job.h"

#include <gtest/gtest.h>

#include "ai/ai_test_fixture.h"
#include "analysis/store.h"
#include "ask/ask_view.h"
#include "engine/runner.h"
#include "index/path.h"

namespace lumivore::ask {
namespace {

// Each test scans the fixture logs into the index and installs a recording fake claude agent. It
// then chooses that agent, with model claude-test-1, before the view is built.
class AskPipelineTest : public ai::testing::AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    scan_fixtures();
    agents_.install_recording("claude");
    choose("claude", "claude-test-1");
  }
  // The view and the Ai are released before idle and the fixture's own teardown.
  void TearDown() override {
    view_.reset();
    ai_.reset();
    idle();
    AiFixture::TearDown();
  }

  void make() {
    ai::AiSeams seams;
    seams.scan_done = [] { return false; };
    ai_ = make_ai(std::move(seams));
    ASSERT_TRUE(ai_);
    AskHooks hooks = AskHooks::real();
    // Clipboard writes are dropped so the tests need no clipboard.
    hooks.copy_text = [](const QString&) {};
    view_ = std::make_unique<AskView>(ai_.get(), std::move(hooks));
  }

  std::unique_ptr<ai::Ai> ai_;
  std::unique_ptr<AskView> view_;
};

// One reply serves both calls: the plan is its JSON object, the answer
// the whole text.
constexpr std::string_view kReply = "{\"queries\": [\"codebase\"]}\n见 [1] 和 [2、3]。";

// The view's run and a direct run of the pipeline use the same question, index and analyses paths.
// Their answers and source lists must therefore be equal.
TEST_F(AskPipelineTest, TheAnswerMatchesThePipelineRunDirectly) {
  answer(ai::testing::claude_answer(std::string(kReply)));
  make();
  view_->ask("我以前怎么探索代码库的？");
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  const AskEntry& entry = view_->entries().at(0);
  ASSERT_EQ(state_of(entry), EntryState::Answered) << entry.error.value_or("");
  EXPECT_EQ(entry.answer->model, "claude-test-1");
  ASSERT_FALSE(entry.answer->sources.empty());

  auto runner = lumivore_core::engine::AiRunner::from_settings(lumivore_core::settings::Settings::load());
  ASSERT_TRUE(runner);
  auto direct = run_ask_pipeline(AskInput{lumivore_core::index::default_path(),
                                          lumivore_core::analysis::AnalysisStore::default_path(), *runner,
                                          "我以前怎么探索代码库的？"});
  ASSERT_TRUE(direct) << direct.error().to_string();
  EXPECT_EQ(entry.answer->answer, direct->answer);
  EXPECT_EQ(entry.answer->sources, direct->sources);
  // The rewritten markdown turns the reply's plain [1] into a cite: link.
  EXPECT_NE(view_->entries().rewritten(0).find("[[1]](cite:1)"), std::string::npos);
}

TEST_F(AskPipelineTest, AFailingToolShowsItsErrorAndRetryAsksAgainOnTop) {
  answer("", "boom", 3);
  make();
  view_->ask("第一问");
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  ASSERT_EQ(state_of(view_->entries().at(0)), EntryState::Failed);
  EXPECT_FALSE(view_->entries().at(0).error->empty());

  answer(ai::testing::claude_answer(std::string(kReply)));
  view_->ask("第二问");
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  // Retrying the older failed entry at row 1 removes it and asks again at row 0, above the second
  // question.
  view_->retry(1);
  EXPECT_EQ(view_->entries().at(0).question, "第一问");
  EXPECT_EQ(view_->entries().at(1).question, "第二问");
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  EXPECT_EQ(state_of(view_->entries().at(0)), EntryState::Answered) << view_->entries().at(0).error.value_or("");
}

TEST_F(AskPipelineTest, NoIndexIsTheEntrysError) {
  answer(ai::testing::claude_answer(std::string(kReply)));
  make();
  // The index file is removed after the view is built, so opening it fails inside the job and must
  // land as the entry's error.
  std::filesystem::remove(lumivore_core::index::default_path());
  view_->ask("问");
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  EXPECT_EQ(state_of(view_->entries().at(0)), EntryState::Failed);
}

}  // namespace
}  // namespace lumivore::ask
