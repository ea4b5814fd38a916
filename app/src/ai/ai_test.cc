/*
 * Tests the Ai entity with replaced seams: how a job waits for the runner load, fails with the
 * load's text, follows a reload, ignores a second start, stores rows or failures, stamps rows with
 * the app clock and outlives the entity. It also tests when the Ai counts as configured, its model
 * label, forced loads, the offered agents, with_runner, the load error text and the order of
 * choices. Gates hold a seam until the test opens them, and TearDown opens every gate the fixture
 * made, so no background call stays blocked.
 */
#include "ai/ai.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSignalSpy>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

#include "ai/ai_setup.h"
#include "ai/ai_test_fixture.h"
#include "format/clock.h"

namespace lumivore::ai {
namespace {

namespace engine = lumivore_core::engine;
using lumivore_core::Result;
using lumivore_core::fail;
using testing::AiFixture;

using testing::Gate;
using testing::runner_of;

class AiEntityTest : public AiFixture {
 protected:
  void TearDown() override {
    // Opening the gates first lets held background calls return, so idle can finish.
    for (auto& release : releases_) release();
    idle();
    AiFixture::TearDown();
  }
  template <class T>
  std::shared_ptr<Gate<T>> gate() {
    auto made = std::make_shared<Gate<T>>();
    // Each gate registers a release that opens it with a default value.
    releases_.push_back([made] { made->open(T{}); });
    return made;
  }
  std::vector<std::function<void()>> releases_;

  // Replies "answer of {model}" from the runner it is given.
  static AiSeams answering(std::function<RunnerOutcome()> load) {
    // The reply text is "answer to " plus the prompt, and its model is the runner's primary model,
    // with 10 input and 2 output tokens; the option list is empty.
    AiSeams seams;
    seams.load_runner = std::move(load);
    seams.run = [](const engine::AiRunner& runner, std::string_view, std::string_view prompt)
        -> Result<engine::RunnerReply> {
      engine::RunnerReply reply;
      reply.text = "answer to " + std::string(prompt);
      reply.model = runner.primary.model;
      reply.input_tokens = 10;
      reply.output_tokens = 2;
      return reply;
    };
    seams.load_options = [] { return std::vector<engine::AgentOption>{}; };
    seams.scan_done = [] { return false; };
    return seams;
  }
};

TEST_F(AiEntityTest, AJobQueuedBeforeTheLoadRunsOnceTheChoiceIsThere) {
  auto held = gate<RunnerOutcome>();
  auto ai = make_ai(answering([held] { return held->future.get(); }));
  // The runner load is still held, so the job waits in the queue yet already counts as running.
  ai->run_ai_job("day:2026-05-11", "system", "p", 7);
  EXPECT_TRUE(ai->running("day:2026-05-11"));
  held->open(runner_of("m1"));
  ASSERT_TRUE(idle());
  EXPECT_FALSE(ai->running("day:2026-05-11"));
  EXPECT_FALSE(ai->failure("day:2026-05-11"));
  const auto row = stored("day:2026-05-11");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->model, "m1");
  // basis is the job's last argument, 7 here, and the content is built from prompt p.
  EXPECT_EQ(row->basis, 7);
  EXPECT_EQ(row->content, "answer to p");
}

TEST_F(AiEntityTest, AFailedLoadFailsTheQueuedJobWithItsText) {
  // A load that yields text fails the queued job with that same text and stores nothing.
  auto ai = make_ai(answering([] { return RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")); }));
  ai->run_ai_job("day:2026-05-11", "system", "p", 0);
  ASSERT_TRUE(idle());
  EXPECT_FALSE(ai->running("day:2026-05-11"));
  EXPECT_EQ(ai->failure("day:2026-05-11"), "还没有选择用哪个 agent 来分析");
  EXPECT_FALSE(stored("day:2026-05-11"));
}

TEST_F(AiEntityTest, AReloadDuringTheStartUpLoadIsTheOnlyOneApplied) {
  auto first = gate<RunnerOutcome>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto ai = make_ai(answering([first, calls]() -> RunnerOutcome {
    if (calls->fetch_add(1) == 0) return first->future.get();
    return runner_of("after-reload");
  }));
  ai->run_ai_job("session:k", "system", "p", 0);  // queued
  // One call means the start-up load is now held on the gate.
  ASSERT_TRUE(until([&] { return calls->load() == 1; }));
  ai->reload_settings();
  // The reload's own load runs the queued job before the start-up load returns.
  ASSERT_TRUE(until([&] { return !ai->running("session:k"); }));
  first->open(runner_of("start-up"));
  ASSERT_TRUE(idle());
  // The start-up result arrives last and is not applied: the label and the row keep after-reload.
  EXPECT_EQ(ai->model_label(), "after-reload");
  ASSERT_TRUE(stored("session:k"));
  EXPECT_EQ(stored("session:k")->model, "after-reload");
}

TEST_F(AiEntityTest, ASecondStartOfARunningJobChangesNothingAndSaysNothing) {
  auto held = gate<bool>();
  AiSeams seams = answering([] { return runner_of("m"); });
  auto inner = seams.run;
  seams.run = [held, inner](const engine::AiRunner& r, std::string_view s, std::string_view p) {
    held->future.wait();
    return inner(r, s, p);
  };
  auto ai = make_ai(std::move(seams));
  // Waits for the runner, so the job starts at once instead of queueing.
  ASSERT_TRUE(until([&] { return std::holds_alternative<engine::AiRunner>(ai->runner()); }));
  ai->run_ai_job("week:2026-05-11", "system", "p", 0);
  // Flushes the first start's signals before the spy begins counting.
  QCoreApplication::processEvents();
  QSignalSpy spy(ai.get(), &Ai::changed);
  ai->run_ai_job("week:2026-05-11", "system", "other", 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 0);
  held->open(true);
  ASSERT_TRUE(idle());
  // The held run finishes with the first prompt; the second start left no trace.
  EXPECT_EQ(stored("week:2026-05-11")->content, "answer to p");
}

TEST_F(AiEntityTest, StoredRowsAndFailures) {
  struct Case {
    const char* name;
    std::function<Result<engine::RunnerReply>()> reply;
    bool break_store;
    std::optional<std::string> model;      // of the stored row, none when none is stored
    std::optional<std::string> failure;    // prefix of the failure text
  };
  auto ok = [](std::optional<std::string> note) {
    return [note]() -> Result<engine::RunnerReply> {
      engine::RunnerReply reply;
      reply.text = "text";
      reply.model = "fallback-model";
      reply.fallback_note = note;
      return reply;
    };
  };
  // With a fallback note, the stored model becomes the fallback model followed by a note naming
  // the runner's primary model, which is primary here.
  const Case cases[] = {
      {"plain answer", ok(std::nullopt), false, "fallback-model", std::nullopt},
      {"answer of the fallback", ok("Codex · x：boom"), false, "fallback-model（首选 primary 不可用，已改用）",
       std::nullopt},
      {"failed write", ok(std::nullopt), true, std::nullopt, "保存失败："},
      {"failed run", [] { return Result<engine::RunnerReply>(fail("启动 claude 失败")); }, false, std::nullopt,
       "启动 claude 失败"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "session:case-" + std::to_string(++n);
    AiSeams seams = answering([] { return runner_of("primary"); });
    seams.run = [reply = c.reply](const engine::AiRunner&, std::string_view, std::string_view) { return reply(); };
    // A separate database for each case keeps one case's rows out of another.
    const std::filesystem::path db = dir_ / ("analyses-" + std::to_string(n) + ".db");
    seams.analyses_path = db;
    auto ai = make_ai(std::move(seams));
    ASSERT_TRUE(idle());
    if (c.break_store) {
      // A directory where the database was: every later open fails.
      for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + tail);
      std::filesystem::create_directories(db);
    }
    ai->run_ai_job(id, "s", "p", 0);
    ASSERT_TRUE(idle());
    std::optional<std::string> model;
    // A broken store cannot be reopened, so the expected model there is none.
    if (!c.break_store) {
      auto store = lumivore_core::analysis::AnalysisStore::open(db);
      ASSERT_TRUE(store);
      if (auto row = store->get(id); row && *row) model = (*row)->model;
    }
    EXPECT_EQ(model, c.model);
    const auto failure = ai->failure(id);
    EXPECT_EQ(failure.has_value(), c.failure.has_value());
    if (failure && c.failure) {
      // Only the prefix is compared, since the failure text can go on past it.
      EXPECT_TRUE(failure->starts_with(*c.failure)) << *failure;
    }
  }
}

// Under a pinned clock (the screenshot tool, the end-to-end test) a report
// is stamped with the time the views call now.
TEST_F(AiEntityTest, AStoredRowIsStampedWithTheApplicationsClock) {
  // Any fixed value works; the row and SettingsAccess must both report it exactly.
  constexpr std::int64_t kPinned = 1'778'500'140'000;
  ui::PinnedClock pinned(kPinned);
  AiSeams seams = answering([] { return runner_of("m"); });
  auto ai = make_ai(std::move(seams));
  ASSERT_TRUE(idle());
  ai->run_ai_job("session:pinned", "s", "p", 0);
  ASSERT_TRUE(idle());
  const auto row = stored("session:pinned");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->created_at, kPinned);
  EXPECT_EQ(SettingsAccess::of(nullptr).now_ms(), kPinned);
}

TEST_F(AiEntityTest, AFailureAfterAStoredRowKeepsTheRow) {
  auto fails = std::make_shared<std::atomic<bool>>(false);
  AiSeams seams = answering([] { return runner_of("m"); });
  auto inner = seams.run;
  seams.run = [fails, inner](const engine::AiRunner& r, std::string_view s, std::string_view p)
      -> Result<engine::RunnerReply> {
    if (fails->load()) return fail("模型返回错误：quota");
    return inner(r, s, p);
  };
  auto ai = make_ai(std::move(seams));
  ai->run_ai_job("day:2026-05-09", "s", "first", 0);
  ASSERT_TRUE(idle());
  fails->store(true);
  // The second run fails: the failure is kept under the id, while the row from the first run
  // stays.
  ai->run_ai_job("day:2026-05-09", "s", "second", 0);
  ASSERT_TRUE(idle());
  EXPECT_EQ(ai->failure("day:2026-05-09"), "模型返回错误：quota");
  ASSERT_TRUE(stored("day:2026-05-09"));
  EXPECT_EQ(stored("day:2026-05-09")->content, "answer to first");
}

TEST_F(AiEntityTest, ARunEndingAfterTheEntityIsGoneIsDropped) {
  auto held = gate<bool>();
  auto started = std::make_shared<std::atomic<bool>>(false);
  AiSeams seams = answering([] { return runner_of("m"); });
  auto inner = seams.run;
  seams.run = [held, started, inner](const engine::AiRunner& r, std::string_view s, std::string_view p) {
    started->store(true);
    held->future.wait();
    return inner(r, s, p);
  };
  auto ai = make_ai(std::move(seams));
  ASSERT_TRUE(until([&] { return std::holds_alternative<engine::AiRunner>(ai->runner()); }));
  ai->run_ai_job("day:2026-05-08", "s", "p", 0);
  // Resetting the entity only after the run has started makes the run end with no entity to report
  // to.
  ASSERT_TRUE(until([&] { return started->load(); }));
  ai.reset();
  held->open(true);
  ASSERT_TRUE(idle());
  // The run itself still stores its answer; nothing reaches the entity.
  EXPECT_TRUE(stored("day:2026-05-08"));
}

TEST_F(AiEntityTest, ConfiguredByTheSettingsOrTheModelVariableEvenEmpty) {
  auto ai = make_ai(answering([] { return runner_of("m"); }));
  // Both variables are cleared first, so the machine's environment cannot configure the Ai.
  env_.unset("LUMIVORE_AI_MODEL").unset("QW_AI_MODEL");
  EXPECT_FALSE(ai->ai_configured());
  QSignalSpy spy(ai.get(), &Ai::needsSetup);
  // While unconfigured, needs_setup returns true and emits needsSetup with the same purpose.
  EXPECT_TRUE(ai->needs_setup(AiPurpose::ask("q")));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<AiPurpose>(), AiPurpose::ask("q"));
  // A variable that is set counts even when it is empty.
  env_.set("LUMIVORE_AI_MODEL", "");
  EXPECT_TRUE(ai->ai_configured());
  env_.unset("LUMIVORE_AI_MODEL").set("QW_AI_MODEL", "x");
  EXPECT_TRUE(ai->ai_configured());
  env_.unset("QW_AI_MODEL");
  choose("claude", "opus");
  EXPECT_TRUE(ai->ai_configured());
  // Once configured, needs_setup returns false and emits nothing more.
  EXPECT_FALSE(ai->needs_setup(AiPurpose::ask("q")));
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(AiEntityTest, ModelLabelFromTheLoadedChoiceElseTheSettingsElseEmpty) {
  auto held = gate<RunnerOutcome>();
  auto ai = make_ai(answering([held] { return held->future.get(); }));
  // With nothing loaded or chosen the label is empty; then it is the saved choice's model; then
  // the loaded runner's model.
  EXPECT_EQ(ai->model_label(), "");
  choose("codex", "gpt-5");
  EXPECT_EQ(ai->model_label(), "gpt-5");
  held->open(runner_of("loaded"));
  ASSERT_TRUE(idle());
  EXPECT_EQ(ai->model_label(), "loaded");
}

TEST_F(AiEntityTest, AForcedLoadWhileLoadingDoesNothing) {
  auto held = gate<bool>();
  auto loads = std::make_shared<std::atomic<int>>(0);
  AiSeams seams = answering([] { return runner_of("m"); });
  seams.load_options = [held, loads] {
    loads->fetch_add(1);
    held->future.wait();
    return std::vector<engine::AgentOption>{};
  };
  auto ai = make_ai(std::move(seams));
  ai->ensure_loaded(false);
  // The forced call comes while the first load is held, and it adds no load.
  ai->ensure_loaded(true);
  EXPECT_TRUE(ai->loading());
  held->open(true);
  ASSERT_TRUE(idle());
  EXPECT_EQ(loads->load(), 1);
  EXPECT_TRUE(ai->options_loaded());
  // After a load, an unforced call does nothing and a forced one loads again, making two loads.
  ai->ensure_loaded(false);
  ASSERT_TRUE(idle());
  EXPECT_EQ(loads->load(), 1);
  ai->ensure_loaded(true);
  ASSERT_TRUE(idle());
  EXPECT_EQ(loads->load(), 2);
}

TEST_F(AiEntityTest, WithoutAnIndexTheInstalledAgentsAreStillOffered) {
  agents_.install_recording("claude");
  // The index database is missing, yet the installed claude is offered with efforts and no models.
  const auto options = load_options(dir_ / "data/missing.db", 0);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].agent, lumivore_core::model::Agent::Claude);
  EXPECT_FALSE(options[0].efforts.empty());
  EXPECT_TRUE(options[0].models.empty());
}

TEST_F(AiEntityTest, WithRunnerWaitsForTheLoadThenGetsACopy) {
  auto held = gate<RunnerOutcome>();
  auto ai = make_ai(answering([held] { return held->future.get(); }));
  std::vector<std::string> seen;
  ai->with_runner([&](const RunnerOutcome& o) { seen.push_back(std::get<engine::AiRunner>(o).primary.model); });
  ai->with_runner([&](const RunnerOutcome& o) { seen.push_back("second " + std::get<engine::AiRunner>(o).primary.model); });
  // Both callbacks wait for the held load, then run in the order given, each on the loaded runner.
  EXPECT_TRUE(seen.empty());
  held->open(runner_of("m"));
  ASSERT_TRUE(idle());
  EXPECT_EQ(seen, (std::vector<std::string>{"m", "second m"}));
}

TEST_F(AiEntityTest, LoadRunnerNamesTheMissingChoiceAndChainsErrors) {
  const RunnerOutcome none = load_runner();
  ASSERT_TRUE(std::holds_alternative<std::string>(none));
  EXPECT_EQ(std::get<std::string>(none), "还没有选择用哪个 agent 来分析");
  lumivore_core::Error chained("inner");
  chained.context("middle").context("outer");
  // Contexts are prefixed outermost first, each joined by ": ".
  EXPECT_EQ(error_text(chained), "outer: middle: inner");
}

TEST(AiChoicesInOrder, PreferredThenFallbackEachWhenSet) {
  using lumivore_core::settings::AiChoice;
  lumivore_core::settings::Settings settings;
  // No choice set gives an empty list; a fallback alone gives one entry; both set give two.
  EXPECT_TRUE(ai_choices_in_order(settings).empty());
  settings.fallback_ai = AiChoice{"codex", "gpt-5", std::nullopt};
  EXPECT_EQ(ai_choices_in_order(settings), (std::vector<AiChoice>{*settings.fallback_ai}));
  settings.ai = settings.fallback_ai;
  EXPECT_EQ(ai_choices_in_order(settings).size(), 2u);
}

}  // namespace
}  // namespace lumivore::ai
