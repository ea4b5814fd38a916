// The settings page and the first-run guide driving real AI forms through
// their ports, with the fake "claude" answering the tests.
#include "ai/ai_form_port.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <optional>

#include "ai/ai_test_fixture.h"
#include "settings/test_rig.h"
#include "shell/window_ai.h"

namespace lumivore::ai {
namespace {

namespace engine = lumivore_core::engine;
using lumivore_core::model::Agent;
using lumivore_core::settings::AiChoice;
using lumivore_core::settings::Settings;
using lumivore_core::testing::read_file;
using onboarding::GuideHooks;
using onboarding::OnboardingView;
using settings_view::AiTestState;
using settings_view::SettingsHooks;
using settings_view::SettingsView;
using settings_view::testing::StoreRig;
using shell::GuideAi;
using shell::SettingsAi;
using testing::AiFixture;

// The position of `agent` among the form's agent items.
int agent_index(const AiForm& form, Agent agent) {
  // Dereferences the agent items, so this is called only after the probe has produced them. It
  // returns -1 when the agent is missing, which pickAgent treats as clearing.
  const auto& items = *form.agent_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].agent == agent) return static_cast<int>(i);
  }
  return -1;
}

// Each test gets a recording fake tool whose answer the tests later see as 500 tokens, plus a
// settings rig for the store and its directories.
class AiPortsTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    agents_.install_recording("claude");
    // The fake answer's 400 and 100 tokens add up to the 500 that the saved last tests expect.
    answer(testing::claude_answer("OK", "opus", 400, 100));
    // The rig's home and data directory from here on.
    rig_.emplace();
  }
  void TearDown() override {
    // Background work must finish before the entity and rig are torn down; a failure here names an
    // unfinished run.
    ASSERT_TRUE(idle());
    // The entity is destroyed before the rig whose directories were in use while it ran.
    ai_.reset();
    rig_.reset();
  }

  Ai& entity(std::vector<engine::AgentOption> options) {
    AiSeams seams;
    // Fixed seams make the probe return exactly `options` and nothing found on the machine.
    seams.load_runner = [] { return RunnerOutcome(std::string("none")); };
    seams.load_options = [options = std::move(options)] { return options; };
    seams.scan_done = [] { return false; };
    ai_ = make_ai(std::move(seams));
    return *ai_;
  }
  // Two agents. The first has two models and three efforts including "low", which the pickers
  // default to; the second has one model and two efforts.
  static std::vector<engine::AgentOption> installed() {
    return {testing::agent_option(Agent::Claude, {{"opus", 12}, {"sonnet", 3}}, {"low", "medium", "high"}),
            testing::agent_option(Agent::Codex, {{"gpt-5-codex", 7}}, {"low", "high"})};
  }

  std::unique_ptr<SettingsView> page() {
    SettingsHooks hooks = SettingsHooks::real();
    hooks.reveal = [](const std::filesystem::path&) {};
    // Revealing a path does nothing, and recent inputs are empty, so the page needs no real report
    // data.
    hooks.recent_inputs = [] { return std::vector<std::int64_t>{}; };
    return std::make_unique<SettingsView>(&rig_->store(), std::move(hooks));
  }
  // A guide with its form over `ai`, on the AI page with "现在设置"
  // chosen and the engine list loaded.
  std::unique_ptr<OnboardingView> guide_on_ai_step(Ai& ai) {
    GuideHooks hooks = GuideHooks::real();
    hooks.logins = [] { return std::vector<Agent>{}; };
    hooks.copy = [](const QString&) {};
    auto view = std::make_unique<OnboardingView>(&rig_->store(), std::move(hooks));
    GuideAi::attach(*view, &ai);
    // Two steps forward reach the AI page.
    view->next();
    view->next();
    rig_->queries();  // the quota page's snapshot request, answered as cancelled
    // Choosing to set up now shows the form and asks for the engine list.
    view->chooseNow();
    EXPECT_TRUE(idle());
    return view;
  }
  static AiForm& form_of(const OnboardingView& view) { return *GuideAi::of(view)->form(); }
  // The settings file exists only once something was saved, so the guide tests use it to prove
  // nothing was written.
  bool saved() const { return std::filesystem::exists(rig_->data_dir() / "settings.json"); }

  std::optional<StoreRig> rig_;
  std::unique_ptr<Ai> ai_;
};

// Each variant maps to its kind. Only a pass carries its seconds and tokens: 2.5 and 640 here.
TEST_F(AiPortsTest, TheTestStatesAsThePortsReportThem) {
  EXPECT_EQ(port_test_state(TestIdle{}).kind, AiTestState::Kind::Idle);
  EXPECT_EQ(port_test_state(TestRunning{}).kind, AiTestState::Kind::Running);
  EXPECT_EQ(port_test_state(TestFailed{"x"}).kind, AiTestState::Kind::Failed);
  const AiTestState passed = port_test_state(TestPassed{{2.5, 640, 1280}});
  EXPECT_EQ(passed.kind, AiTestState::Kind::Passed);
  EXPECT_DOUBLE_EQ(passed.secs, 2.5);
  EXPECT_EQ(passed.tokens, 640);
}

// The port reports unknown before the probe, true after a probe of an empty list, and unknown
// again once the entity is reset; calls after that must not crash.
TEST_F(AiPortsTest, TheEnginePortFollowsTheEntitysProbe) {
  Ai& ai = entity({});
  EnginePort port(&ai);
  EXPECT_EQ(port.engines_empty(), std::nullopt);
  port.ensure_loaded(false);
  ASSERT_TRUE(idle());
  EXPECT_EQ(port.engines_empty(), true);
  ai_.reset();
  EXPECT_EQ(port.engines_empty(), std::nullopt);
  port.ensure_loaded(true);  // the entity is gone: nothing to ask
  port.reload_settings();
}

// A saved agent that is not installed makes three form items from two probed options. found_agents
// still lists only the two.
TEST_F(AiPortsTest, FoundAgentsAreTheProbedOnesNotTheSavedAbsentOne) {
  Ai& ai = entity(installed());
  FormPort port(&ai, AiChoice{"opencode", "m", std::nullopt}, false);
  EXPECT_EQ(port.found_agents(), std::nullopt);
  ai.ensure_loaded(true);
  ASSERT_TRUE(idle());
  ASSERT_EQ(port.form().agent_items()->size(), 3u);  // the saved one listed last
  EXPECT_EQ(port.found_agents(), (std::vector<std::string>{"claude", "codex"}));
}

// Loading an identical choice keeps the passed test. Changing only the model replaces the choice
// and drops the test to idle.
TEST_F(AiPortsTest, ReloadingTheSameChoiceKeepsTheFormsTest) {
  Ai& ai = entity(installed());
  ai.ensure_loaded(true);
  ASSERT_TRUE(idle());
  FormPort port(&ai, AiChoice{"claude", "opus", "low"}, false);
  port.start_test();
  ASSERT_TRUE(idle());
  ASSERT_EQ(port.test().kind, AiTestState::Kind::Passed);
  port.load_choice(AiChoice{"claude", "opus", "low"});
  EXPECT_EQ(port.test().kind, AiTestState::Kind::Passed);
  port.load_choice(AiChoice{"claude", "sonnet", "low"});
  EXPECT_EQ(port.test().kind, AiTestState::Kind::Idle);
  EXPECT_EQ(port.choice()->model, "sonnet");
}

// The settings page saves on each form change. The primary form cannot be cleared, while the
// fallback form can.
TEST_F(AiPortsTest, TheSettingsPagePicksTestsAndSavesThroughItsForms) {
  Ai& ai = entity(installed());
  auto view = page();
  SettingsAi& forms = SettingsAi::attach(*view, &ai);
  EXPECT_EQ(SettingsAi::of(*view), &forms);
  EXPECT_FALSE(view->ai_shown());
  EXPECT_TRUE(view->test_disabled());
  view->openAi();  // asks for the engine list
  ASSERT_TRUE(idle());
  AiForm& primary = *forms.primary();
  ASSERT_FALSE(primary.probing());

  primary.pickAgent(agent_index(primary, Agent::Claude));
  QCoreApplication::processEvents();  // the form's event reaches its owner
  // Picking the agent alone saves a full choice: its first model and "low".
  EXPECT_EQ(rig_->saved().ai, (AiChoice{"claude", "opus", "low"}));
  EXPECT_EQ(view->model_note(), "你最近 30 天在 Claude Code 里用过的模型；也可以手填");
  // Index 1 is the second of the two models; index 2 below is "high" among low, medium and high.
  primary.pickModel(1);
  QCoreApplication::processEvents();  // the form's event reaches its owner
  primary.pickEffort(2);
  QCoreApplication::processEvents();  // the form's event reaches its owner
  EXPECT_EQ(rig_->saved().ai, (AiChoice{"claude", "sonnet", "high"}));
  EXPECT_EQ(view->test_label(), "测试");
  EXPECT_FALSE(view->form_test_shown());

  // Each run appends one line to the log, so a single line proves a single run.
  then("echo run >> \"$FAKE_LOG/runs\"\n");
  view->startTest();
  EXPECT_TRUE(view->test_busy());
  EXPECT_TRUE(view->form_test_shown());
  ASSERT_TRUE(idle());
  // Exactly one line means the tool ran exactly once for this test.
  EXPECT_EQ(read_file(log("runs")), "run\n");
  EXPECT_FALSE(view->test_busy());
  const Settings tested = rig_->saved();
  ASSERT_TRUE(tested.ai_last_test);
  // The saved last test holds the 500 tokens of the fake answer, and the choice stays as picked.
  EXPECT_EQ(tested.ai_last_test->tokens, 500);
  EXPECT_EQ(tested.ai, (AiChoice{"claude", "sonnet", "high"}));
  EXPECT_EQ(view->test_label(), "再测一次");
  EXPECT_EQ(view->error(), "");

  // The fall-back form may be cleared; its tests never touch the settings.
  AiForm& fallback = *forms.fallback();
  // The fallback form defaults the same way as the primary form: its agent's only model and "low".
  fallback.pickAgent(agent_index(fallback, Agent::Codex));
  QCoreApplication::processEvents();  // the form's event reaches its owner
  EXPECT_EQ(rig_->saved().fallback_ai, (AiChoice{"codex", "gpt-5-codex", "low"}));
  // Clearing the fallback saves it as absent.
  fallback.pickAgent(-1);
  QCoreApplication::processEvents();  // the form's event reaches its owner
  EXPECT_EQ(rig_->saved().fallback_ai, std::nullopt);
  // The primary form does not allow none, so -1 leaves the saved primary choice as it was.
  primary.pickAgent(-1);
  QCoreApplication::processEvents();  // the form's event reaches its owner
  EXPECT_EQ(rig_->saved().ai, (AiChoice{"claude", "sonnet", "high"}));
}

// A choice written straight to the store reaches both forms through sync_from_store, and the
// settings file stays byte for byte the same, so the page wrote nothing back.
TEST_F(AiPortsTest, AChoiceSavedElsewhereReachesTheFormsWithoutASave) {
  Ai& ai = entity(installed());
  ai.ensure_loaded(true);
  ASSERT_TRUE(idle());
  auto view = page();
  SettingsAi& forms = SettingsAi::attach(*view, &ai);
  view->set_shown(true);
  rig_->queries();  // the quota snapshot's request, answered as cancelled
  ASSERT_TRUE(idle());

  Settings elsewhere = rig_->store().settings();
  // An agent that was not probed, so the form lists it as absent and the page warns about it.
  elsewhere.ai = AiChoice{"opencode", "big", std::nullopt};
  elsewhere.fallback_ai = AiChoice{"codex", "gpt-5-codex", "high"};
  ASSERT_TRUE(rig_->store().set_settings(elsewhere));
  const std::string file = read_file(rig_->data_dir() / "settings.json");
  view->sync_from_store();
  EXPECT_EQ(forms.primary()->choice(), elsewhere.ai);
  EXPECT_EQ(forms.fallback()->choice(), elsewhere.fallback_ai);
  EXPECT_EQ(read_file(rig_->data_dir() / "settings.json"), file);
  // OpenCode is not installed: the agent row warns by its command name.
  EXPECT_EQ(view->ai_warning(), "找不到 opencode：它不在登录 shell 的 PATH 里");
  EXPECT_EQ(view->model_note(), "你最近 30 天在 OpenCode 里用过的模型；也可以手填");
}

// The guide saves nothing while picking or testing. After a pass it moves to the next step, and
// only the following next() saves the tested choice, its last test and the daily switch.
TEST_F(AiPortsTest, TheGuideTestsItsChoiceThenSavesWhatWasTested) {
  Ai& ai = entity(installed());
  auto view = guide_on_ai_step(ai);
  AiForm& form = form_of(*view);
  ASSERT_TRUE(view->form_shown());
  EXPECT_TRUE(view->primary_disabled());  // no agent yet

  form.pickAgent(agent_index(form, Agent::Codex));
  QCoreApplication::processEvents();  // the form's event reaches its owner
  // An agent chosen is enough to enable the primary button, yet the choice is still unsaved.
  EXPECT_FALSE(view->primary_disabled());
  EXPECT_EQ(view->primary_label(), "测试并继续");
  EXPECT_FALSE(saved());
  form.pickAgent(agent_index(form, Agent::Claude));
  QCoreApplication::processEvents();  // the form's event reaches its owner
  view->next();  // starts the test
  EXPECT_TRUE(view->primary_busy());
  // A second press while the test runs must not start another run or move the step.
  view->next();  // while it runs: nothing
  ASSERT_TRUE(idle());
  // State 2 is a pass, which has moved the guide to step 2.
  ASSERT_EQ(form.test_state(), 2);
  EXPECT_EQ(view->step(), 2);
  EXPECT_EQ(view->primary_label(), "下一步");
  EXPECT_FALSE(saved());
  view->setDaily(true);
  view->next();
  EXPECT_EQ(view->step(), 3);
  const Settings kept = rig_->saved();
  EXPECT_EQ(kept.ai, (AiChoice{"claude", "opus", "low"}));
  ASSERT_TRUE(kept.ai_last_test);
  EXPECT_EQ(kept.ai_last_test->tokens, 500);
  EXPECT_TRUE(kept.auto_daily);
}

// After a pass, changing the effort makes the tested choice stale. The daily switch goes off and
// disabled, and the primary button again offers a test.
TEST_F(AiPortsTest, AFormChangeAfterAPassSwitchesTheDailyReportOffAndAsksForAnotherTest) {
  Ai& ai = entity(installed());
  auto view = guide_on_ai_step(ai);
  AiForm& form = form_of(*view);
  form.pickAgent(agent_index(form, Agent::Claude));
  QCoreApplication::processEvents();  // the form's event reaches its owner
  view->next();
  ASSERT_TRUE(idle());
  view->setDaily(true);
  EXPECT_TRUE(view->daily_on());
  // Index 1 is "medium", which differs from the "low" that passed.
  form.pickEffort(1);
  QCoreApplication::processEvents();  // the form's event reaches its owner
  EXPECT_FALSE(view->daily_on());
  EXPECT_FALSE(view->daily_enabled());
  EXPECT_EQ(view->primary_label(), "测试并继续");
}

// With an empty probe the form stays hidden, and next() moves on without writing a settings file.
TEST_F(AiPortsTest, WithoutAnAgentThatRunsTheGuideGoesOnWithoutSaving) {
  Ai& ai = entity({});
  auto view = guide_on_ai_step(ai);
  EXPECT_EQ(view->engines(), 2);
  EXPECT_FALSE(view->form_shown());
  EXPECT_EQ(view->primary_label(), "先不用，下一步");
  view->next();
  EXPECT_EQ(view->step(), 3);
  EXPECT_FALSE(saved());
}

// The fake tool records its pid and sleeps 30 seconds. Destroying the guide mid-test must cancel
// the run and end that process.
TEST_F(AiPortsTest, TheGuidesFormGoesWithTheGuideAndStopsItsTool) {
  Ai& ai = entity(installed());
  auto view = guide_on_ai_step(ai);
  AiForm& form = form_of(*view);
  form.pickAgent(agent_index(form, Agent::Claude));
  QCoreApplication::processEvents();  // the form's event reaches its owner
  then("echo $$ > \"$FAKE_LOG/pid\"\nsleep 30\n");
  view->next();
  // The wait lasts until the pid file has content, since the file may exist before the echo has
  // written to it.
  ASSERT_TRUE(until([&] { return std::filesystem::exists(log("pid")) && !read_file(log("pid")).empty(); }));
  const pid_t pid = static_cast<pid_t>(std::stol(read_file(log("pid"))));
  view.reset();
  ASSERT_TRUE(idle());
  // Signal 0 only checks that the process exists. A non-zero result means it has ended.
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_FALSE(saved());
}

}  // namespace
}  // namespace lumivore::ai
