/*
 * Tests AskView against an AI entity built from fixture seams, with hooks that record every
 * outside effect instead of performing it. Each test calls make() to build the entity and the
 * view, drives the view through its public calls, then waits with idle() or until() for the
 * pool-thread pipeline and its posted result. A shared flag decides whether the entity reports
 * itself configured, and optional gates hold back the runner choice or the pipeline so a test can
 * act while an ask is in flight. TearDown opens any gate before releasing the view and the entity,
 * so no pool job is left blocked.
 */
#include "ask/ask_view.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "ai/ai_test_fixture.h"
#include "format/clock.h"

namespace lumivore::ask {
namespace {

namespace engine = lumivore_core::engine;
namespace history = lumivore_core::history;
using lumivore_core::Result;
using lumivore_core::fail;

using ai::testing::Gate;
using ai::testing::runner_of;

// A canned answer that cites source 1, whose key "claude:one" is what the link and source tests
// expect to see dispatched or emitted. The question is echoed into the text so each entry's answer
// can be traced back to its question.
history::Answer answer_to(const std::string& question) {
  history::Answer a;
  a.answer = "答 " + question + " [1]";
  history::Source s;
  s.n = 1;
  s.key = "claude:one";
  s.title = "first";
  a.sources = {s};
  a.model = "m1";
  return a;
}

class AskViewTest : public ai::testing::AiFixture {
 protected:
  // Gates open first: a runner or pipeline job still waiting on a gate's future would keep the
  // pool busy, and idle() could not settle. The view is released before the entity it was given.
  void TearDown() override {
    if (pipeline_gate_) pipeline_gate_->open(fail("released"));
    if (runner_gate_) runner_gate_->open(ai::RunnerOutcome(std::string("released")));
    view_.reset();
    ai_.reset();
    idle();
    AiFixture::TearDown();
  }

  // An entity whose choice is `runner` (held back while `hold_runner`),
  // configured while `configured_` is set.
  void make(bool hold_runner = false, ai::RunnerOutcome runner = runner_of("m1")) {
    // With hold_runner, load_runner blocks on the gate's future until a test opens it, so an ask
    // made before then finds no choice loaded yet.
    ai::AiSeams seams;
    if (hold_runner) {
      runner_gate_ = std::make_shared<Gate<ai::RunnerOutcome>>();
      seams.load_runner = [gate = runner_gate_] { return gate->future.get(); };
    } else {
      seams.load_runner = [runner] { return runner; };
    }
    // Captures the shared pointer rather than the bool, so a test that flips *configured_ after
    // make() changes what later settings reads return; WithoutAnAi relies on this when it turns
    // the AI on after the setup dialog.
    seams.settings = [configured = configured_] {
      lumivore_core::settings::Settings s;
      if (*configured) s.ai = lumivore_core::settings::AiChoice{"claude", "m1", std::nullopt};
      return s;
    };
    seams.load_options = [] { return std::vector<engine::AgentOption>{}; };
    seams.scan_done = [] { return false; };
    ai_ = make_ai(std::move(seams));
    ASSERT_TRUE(ai_);
    AskHooks hooks;
    // The gate is captured when make() runs, so pipeline_gate_ must be set before make() to take
    // effect. Questions are recorded under the mutex because this runs on a pool thread while
    // asked() reads on the test thread. A question starting with "fail" yields an error with the
    // context "ask", which the view later shows as "ask: no excerpts".
    hooks.pipeline = [this, gate = pipeline_gate_](const AskInput& input) -> Result<history::Answer> {
      {
        std::lock_guard lock(mutex_);
        asked_.push_back(input.question);
      }
      if (gate) return gate->future.get();
      if (input.question.starts_with("fail")) return fail(lumivore_core::Error("no excerpts").context("ask"));
      return answer_to(input.question);
    };
    hooks.index_path = [this] { return dir_ / "data" / "index.db"; };
    hooks.analyses_path = [this] { return dir_ / "data" / "analyses.db"; };
    hooks.copy_text = [this](const QString& text) { copies_.push_back(text); };
    // The callback is stored, not scheduled: a test ends the copied mark by calling timers_[i]()
    // itself, in whatever order it needs. Every delay asked for must be kCopiedFor.
    hooks.after = [this](std::chrono::milliseconds delay, QObject*, std::function<void()> fn) {
      EXPECT_EQ(delay, kCopiedFor);
      timers_.push_back(std::move(fn));
    };
    hooks.dispatch = [this](QQuickItem*, const commands::Action& action) { dispatched_.push_back(action); };
    hooks.open_external = [this](const QUrl& url) {
      opened_.push_back(url.toString());
      return false;
    };
    view_ = std::make_unique<AskView>(ai_.get(), std::move(hooks));
  }

  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < view_->entries().size(); ++i) out.push_back(view_->entries().at(i).question);
    return out;
  }
  const AskEntry& entry(std::size_t i) const { return view_->entries().at(i); }
  // Reads row i through the list model's data(), the same path QML takes.
  QVariant role(std::size_t i, int role) const {
    return view_->history()->data(view_->history()->index(static_cast<int>(i)), role);
  }

  std::shared_ptr<bool> configured_ = std::make_shared<bool>(true);
  std::shared_ptr<Gate<Result<history::Answer>>> pipeline_gate_;
  std::shared_ptr<Gate<ai::RunnerOutcome>> runner_gate_;
  std::unique_ptr<ai::Ai> ai_;
  std::unique_ptr<AskView> view_;
  std::mutex mutex_;
  std::vector<std::string> asked_;
  std::vector<QString> copies_;
  std::vector<std::function<void()>> timers_;
  std::vector<commands::Action> dispatched_;
  std::vector<QString> opened_;
};

// The ideographic space, the plain spaces and the newline are all trimmed off. The running text
// names m1, the model of the entity's choice, and the Markdown role shows the "[1]" rewritten into
// a cite link because source 1 is listed.
TEST_F(AskViewTest, SubmitAsksTheTrimmedTextAndClearsTheInput) {
  make();
  view_->set_input_text(QStringLiteral("\u3000 上周做了什么？ \n"));
  view_->submit();
  EXPECT_TRUE(view_->input_text().isEmpty());
  EXPECT_TRUE(view_->asking());
  ASSERT_EQ(questions(), std::vector<std::string>{"上周做了什么？"});
  EXPECT_EQ(state_of(entry(0)), EntryState::Running);
  EXPECT_EQ(role(0, AskHistory::RunningTextRole).toString(), QStringLiteral("m1 正在检索并回答，约 15 秒…"));
  ASSERT_TRUE(idle());
  EXPECT_FALSE(view_->asking());
  ASSERT_EQ(state_of(entry(0)), EntryState::Answered);
  EXPECT_EQ(entry(0).answer->answer, "答 上周做了什么？ [1]");
  EXPECT_GT(entry(0).answered_at, 0);
  EXPECT_EQ(role(0, AskHistory::MarkdownRole).toString(), QStringLiteral("答 上周做了什么？ [[1]](cite:1)"));
  EXPECT_EQ(asked(), std::vector<std::string>{"上周做了什么？"});
}

// In both cases submit leaves the input text and the entry count unchanged; in the second,
// askExample is also ignored while the first ask runs.
TEST_F(AskViewTest, InputsThatAskNothing) {
  struct Case {
    const char* name;
    QString text;
    bool during_ask;
  };
  for (const Case& c : {Case{"spaces only", QStringLiteral("   "), false},
                        Case{"while asking", QStringLiteral("第二个"), true}}) {
    SCOPED_TRACE(c.name);
    make();
    if (c.during_ask) {
      view_->ask("第一个");
      ASSERT_TRUE(view_->asking());
    }
    const std::size_t before = view_->entries().size();
    view_->set_input_text(c.text);
    view_->submit();
    if (c.during_ask) view_->askExample(0);
    EXPECT_EQ(view_->input_text(), c.text);
    EXPECT_EQ(view_->entries().size(), before);
    ASSERT_TRUE(idle());
  }
}

// Without an AI, submit emits needsSetup with the trimmed question, keeps the untrimmed input and
// adds no entry. The later ask_text("问题") still clears " 问题 ", so the input is compared after
// trimming.
TEST_F(AskViewTest, WithoutAnAiTheSetupOpensAndTheInputKeepsItsText) {
  *configured_ = false;
  make();
  QSignalSpy setups(view_.get(), &AskView::needsSetup);
  view_->set_input_text(QStringLiteral(" 问题 "));
  view_->submit();
  ASSERT_EQ(setups.size(), 1);
  EXPECT_EQ(setups[0][0].value<ai::AiPurpose>(), ai::AiPurpose::ask("问题"));
  EXPECT_EQ(view_->input_text(), QStringLiteral(" 问题 "));
  EXPECT_TRUE(view_->empty());

  view_->askExample(1);
  ASSERT_EQ(setups.size(), 2);
  EXPECT_EQ(setups[1][0].value<ai::AiPurpose>().text(), "我以前是怎么解决图表叠不起来的问题的？");

  // The dialog finished: the same question clears the input.
  *configured_ = true;
  view_->ask_text("问题");
  EXPECT_TRUE(view_->input_text().isEmpty());
  EXPECT_EQ(questions(), std::vector<std::string>{"问题"});
  ASSERT_TRUE(idle());
}

// ask_text clears the input only when it holds the question being asked.
TEST_F(AskViewTest, AskTextLeavesOtherInputAlone) {
  make();
  view_->set_input_text(QStringLiteral("别的"));
  view_->ask_text("问题");
  EXPECT_EQ(view_->input_text(), QStringLiteral("别的"));
  EXPECT_EQ(questions(), std::vector<std::string>{"问题"});
  ASSERT_TRUE(idle());
}

// The entry shows Running at once although the pipeline has not started; processing events alone
// does not start it, and only opening the runner gate with m2 lets the question reach the
// pipeline.
TEST_F(AskViewTest, AskingBeforeTheChoiceLoadsRunsOnceItArrives) {
  make(/*hold_runner=*/true);
  view_->ask("早");
  EXPECT_EQ(state_of(entry(0)), EntryState::Running);
  QCoreApplication::processEvents();
  EXPECT_TRUE(asked().empty());
  runner_gate_->open(runner_of("m2"));
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  EXPECT_EQ(asked(), std::vector<std::string>{"早"});
  EXPECT_EQ(state_of(entry(0)), EntryState::Answered);
}

// A runner error fails the entry before the pipeline is called: asked() stays empty and
// answered_at stays 0, unlike a pipeline error.
TEST_F(AskViewTest, ARunnerErrorIsTheEntrysErrorWithoutTime) {
  make(false, ai::RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")));
  view_->ask("问");
  ASSERT_TRUE(until([&] { return !view_->asking(); }));
  EXPECT_EQ(state_of(entry(0)), EntryState::Failed);
  EXPECT_EQ(entry(0).error, "还没有选择用哪个 agent 来分析");
  EXPECT_EQ(entry(0).answered_at, 0);
  EXPECT_TRUE(asked().empty());
}

// The error text is the pipeline error with its context prefixed, and a failed pipeline run still
// sets answered_at.
TEST_F(AskViewTest, APipelineErrorCarriesItsContexts) {
  make();
  view_->ask("fail 1");
  ASSERT_TRUE(idle());
  EXPECT_EQ(state_of(entry(0)), EntryState::Failed);
  EXPECT_EQ(entry(0).error, "ask: no excerpts");
  EXPECT_GT(entry(0).answered_at, 0);
}

// retry(2) takes the oldest entry, "fail a", to the top and runs it again. retry(1) while that ask
// runs and the out-of-range retry(7) change nothing, so three entries remain.
TEST_F(AskViewTest, RetryOfTheThirdEntryMovesItToTheTop) {
  make();
  for (const char* q : {"fail a", "b", "c"}) {
    view_->ask(q);
    ASSERT_TRUE(idle());
  }
  ASSERT_EQ(questions(), (std::vector<std::string>{"c", "b", "fail a"}));
  view_->retry(2);
  EXPECT_EQ(questions(), (std::vector<std::string>{"fail a", "c", "b"}));
  EXPECT_EQ(state_of(entry(0)), EntryState::Running);
  view_->retry(1);  // while asking: nothing
  view_->retry(7);
  EXPECT_EQ(view_->entries().size(), 3u);
  ASSERT_TRUE(idle());
}

// Retrying without an AI removes the entry and opens the setup; removing the only entry emits
// emptyChanged exactly once.
TEST_F(AskViewTest, RetryWithoutAnAiDropsTheEntryAndOpensTheSetup) {
  make();
  view_->ask("fail x");
  ASSERT_TRUE(idle());
  *configured_ = false;
  QSignalSpy setups(view_.get(), &AskView::needsSetup);
  QSignalSpy emptied(view_.get(), &AskView::emptyChanged);
  view_->retry(0);
  EXPECT_EQ(setups.size(), 1);
  // A cancelled dialog leaves the question out of the history.
  EXPECT_TRUE(view_->empty());
  EXPECT_EQ(emptied.size(), 1);
}

// Each copy asks for its own end. The first end clears the mark although the second copy came
// later, and the second end finds it already clear. The clipboard gets the plain "[1]" marker, not
// the cite link.
TEST_F(AskViewTest, TwoCopiesWithinTheMarkClearAtTheFirstsEnd) {
  make();
  view_->ask("问");
  ASSERT_TRUE(idle());
  view_->copyAnswer(0);
  view_->copyAnswer(0);
  ASSERT_EQ(copies_.size(), 2u);
  EXPECT_EQ(copies_[0], QStringLiteral("答 问 [1]"));  // plain markers
  EXPECT_TRUE(entry(0).copied);
  EXPECT_TRUE(role(0, AskHistory::CopiedRole).toBool());
  ASSERT_EQ(timers_.size(), 2u);
  timers_[0]();
  EXPECT_FALSE(entry(0).copied);
  timers_[1]();
  EXPECT_FALSE(entry(0).copied);
}

// After the second ask the copied entry sits at index 1, and its timer still clears that entry.
// copyAnswer(0) on the failed entry and copyAnswer(5) out of range copy nothing. Copying index 1
// and then retrying it runs it again at the top, so the second timer finds no copied entry left.
TEST_F(AskViewTest, TheMarkFollowsItsEntryAndIgnoresOneRetriedAway) {
  lumivore::ui::PinnedClock clock(1'760'000'000'000);
  make();
  view_->ask("a");
  ASSERT_TRUE(idle());
  view_->copyAnswer(0);
  lumivore::ui::advance_clock(std::chrono::seconds(3));
  view_->ask("fail b");
  ASSERT_TRUE(idle());
  ASSERT_EQ(timers_.size(), 1u);
  timers_[0]();
  EXPECT_FALSE(entry(1).copied);
  // Nothing to copy on a failed or missing entry.
  view_->copyAnswer(0);
  view_->copyAnswer(5);
  EXPECT_EQ(copies_.size(), 1u);
  // Copied, then retried away: the mark's end finds nothing to clear.
  view_->copyAnswer(1);
  view_->retry(1);
  ASSERT_TRUE(idle());
  ASSERT_EQ(timers_.size(), 2u);
  timers_[1]();
  for (std::size_t i = 0; i < view_->entries().size(); ++i) EXPECT_FALSE(entry(i).copied);
}

// The view is released while the pipeline job is blocked on the gate; opening the gate lets the
// job finish, and idle() returning true shows that the late result was dropped and nothing was
// left waiting.
TEST_F(AskViewTest, TheViewGoneMidAskDropsTheResult) {
  pipeline_gate_ = std::make_shared<Gate<Result<history::Answer>>>();
  make();
  view_->ask("慢");
  ASSERT_TRUE(until([&] { return !asked().empty(); }));
  view_.reset();
  pipeline_gate_->open(answer_to("慢"));
  EXPECT_TRUE(idle());
}

// Only "cite:1" and "cite:+1" name a listed source and dispatch open_session with its key; an
// unlisted number, an empty or non-numeric number and any other scheme go to open_external
// unchanged. openSource emits openSession for entry 0, row 0 only, since row 3 and entry 4 are out
// of range.
TEST_F(AskViewTest, LinksOpenListedSessionsAndHandEverythingElseToTheOpener) {
  make();
  view_->ask("问");
  ASSERT_TRUE(idle());
  struct Case {
    const char* url;
    const char* key;  // null: to the opener
  };
  for (const Case& c : {Case{"cite:1", "claude:one"}, Case{"cite:+1", "claude:one"}, Case{"cite:9", nullptr},
                        Case{"cite:", nullptr}, Case{"cite:x", nullptr}, Case{"https://x", nullptr},
                        Case{"file:///etc/passwd", nullptr}}) {
    SCOPED_TRACE(c.url);
    dispatched_.clear();
    opened_.clear();
    view_->openCiteLink(0, QString::fromUtf8(c.url), nullptr);
    if (c.key != nullptr) {
      ASSERT_EQ(dispatched_.size(), 1u);
      EXPECT_EQ(dispatched_[0], commands::Action::open_session(c.key));
      EXPECT_TRUE(opened_.empty());
    } else {
      EXPECT_TRUE(dispatched_.empty());
      EXPECT_EQ(opened_, std::vector<QString>{QString::fromUtf8(c.url)});
    }
  }
  QSignalSpy opens(view_.get(), &AskView::openSession);
  view_->openSource(0, 0);
  view_->openSource(0, 3);
  view_->openSource(4, 0);
  ASSERT_EQ(opens.size(), 1);
  EXPECT_EQ(opens[0][0].value<shell::OpenSessionEvent>().key, "claude:one");
}

// With the clock pinned, the fresh answer reads "刚刚". Showing the page emits one dataChanged at
// once, and after the clock moves five minutes the same role reads "5 分钟前".
TEST_F(AskViewTest, TheMetaLineAgesWhileShown) {
  lumivore::ui::PinnedClock clock(1'760'000'000'000);
  make();
  view_->ask("问");
  ASSERT_TRUE(idle());
  EXPECT_EQ(role(0, AskHistory::MetaRole).toString(), QStringLiteral("m1 · 刚刚"));
  QSignalSpy changes(view_->history(), &QAbstractItemModel::dataChanged);
  view_->set_shown(true);
  EXPECT_EQ(changes.size(), 1);
  lumivore::ui::advance_clock(std::chrono::minutes(5));
  EXPECT_EQ(role(0, AskHistory::MetaRole).toString(), QStringLiteral("m1 · 5 分钟前"));
}

TEST_F(AskViewTest, ManyAsksStayNewestFirst) {
  make();
  for (int i = 0; i < 5; ++i) {
    view_->ask("q" + std::to_string(i));
    ASSERT_TRUE(idle());
  }
  // Each new ask is inserted at row 0, so the last question asked comes first.
  EXPECT_EQ(questions(), (std::vector<std::string>{"q4", "q3", "q2", "q1", "q0"}));
}

}  // namespace
}  // namespace lumivore::ask
