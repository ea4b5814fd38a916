/*
 * Drives OnboardingView through its steps against a StoreRig store, a FakeEngine and a FakeForm.
 * The tests check page labels, what reaches settings.json and when `finished` fires, and they call
 * find_agents directly on temporary directories. Most tests build the view through
 * GuideTest::make, which replaces the login and clipboard hooks, attaches the fake AI ports and
 * settles the rig before returning. Tests that depend on background jobs wait with
 * jobs::wait_until_idle before checking.
 */
#include "guide/onboarding.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>

#include "guide/onboarding_texts.h"
#include "jobs/pending.h"
#include "settings/test_rig.h"

namespace lumivore::onboarding {
namespace {

namespace fs = std::filesystem;
using lumivore_core::settings::AiChoice;
using lumivore_core::settings::Settings;
using settings_view::AiTestState;
using settings_view::testing::FakeEngine;
using settings_view::testing::FakeForm;
using settings_view::testing::StoreRig;

// Directories a, b and c exist, while x and y are never created, so roots that point at x or y
// count as absent.
TEST(FindAgents, FoundMergedPerAgentAndMissingInOrder) {
  lumivore_core::testing::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "c");
  // An agent whose only roots are absent and an agent with an empty root list both land in
  // `missing`, kept in input order.
  const FoundAgents none = find_agents({{Agent::Claude, {dir / "x"}}, {Agent::Codex, {}}});
  EXPECT_TRUE(none.found.empty());
  EXPECT_EQ(none.missing, (std::vector<Agent>{Agent::Claude, Agent::Codex}));

  // Pi appears twice in the input. Its existing roots, a from the first entry and b and c from the
  // second, merge into one found entry, and the absent x is dropped.
  const FoundAgents merged = find_agents(
      {{Agent::Pi, {dir / "a", dir / "x"}}, {Agent::Codex, {dir / "y"}}, {Agent::Pi, {dir / "b", dir / "c"}}});
  ASSERT_EQ(merged.found.size(), 1u);
  EXPECT_EQ(merged.found[0].dirs, (std::vector<fs::path>{dir / "a", dir / "b", dir / "c"}));
  EXPECT_EQ(merged.missing, std::vector<Agent>{Agent::Codex});

  // Every agent here has an existing root, so `missing` stays empty.
  const FoundAgents all = find_agents({{Agent::Claude, {dir / "a"}}, {Agent::Codex, {dir / "b"}}});
  EXPECT_EQ(all.found.size(), 2u);
  EXPECT_TRUE(all.missing.empty());
}

class GuideTest : public ::testing::Test {
 protected:
  // By default Codex and Claude have quota logins; a test that needs another login list passes its
  // own.
  std::unique_ptr<OnboardingView> make(std::vector<Agent> logins = {Agent::Codex, Agent::Claude}) {
    GuideHooks hooks = GuideHooks::real();
    hooks.logins = [logins] { return logins; };
    // The copy hook records the text in `copied` instead of writing to the clipboard.
    hooks.copy = [this](const QString& text) { copied = text; };
    auto view = std::make_unique<OnboardingView>(&rig.store(), std::move(hooks));
    view->set_ai(&engine, &form);
    rig.settle();
    return view;
  }
  // Nothing counts as saved until the settings file exists in the rig's data directory.
  bool saved_any() const { return fs::exists(rig.data_dir() / "settings.json"); }

  StoreRig rig;
  FakeEngine engine;
  FakeForm form;
  QString copied;
};

TEST_F(GuideTest, ThreeRootsOfOneAgentShowAsOneRowWithTheirCount) {
  // Oh My Pi's own folder and two profiles: three roots of one agent.
  for (const char* d : {"home/.omp/agent/sessions", "home/.omp/profiles/a/agent/sessions",
                        "home/.omp/profiles/b/agent/sessions", "agents/codex/sessions"}) {
    fs::create_directories(rig.root() / d);
  }
  auto view = make();
  ASSERT_GE(view->found().size(), 2u);
  const QVariantList rows = view->agents();
  // Codex is expected as the first row, and its count shows zero sessions.
  EXPECT_EQ(rows[0].toMap()["agent"].toString(), "codex");
  EXPECT_EQ(rows[0].toMap()["count"].toString(), "0 个会话");
  QVariantList omp;
  for (const QVariant& row : rows) {
    if (row.toMap()["agent"].toString() == "omp") omp.push_back(row);
  }
  // The three omp roots must collapse into one row whose location names the first root and the
  // number of roots.
  ASSERT_EQ(omp.size(), 1);
  EXPECT_EQ(omp[0].toMap()["location"].toString(), "~/.omp/agent/sessions 等 3 处");
  // Claude has no folder in this rig, so it shows up in the missing text.
  EXPECT_NE(view->missing_text().indexOf("Claude Code"), -1);
}

// The AI step is left at its later choice, so next walks from step 0 to step 3, and back on step 0
// stays there.
TEST_F(GuideTest, TheStepTableWithoutTheAiStep) {
  auto view = make();
  EXPECT_EQ(view->step(), 0);
  EXPECT_EQ(view->step_text(), "第 1 步，共 3 步");
  view->back();
  EXPECT_EQ(view->step(), 0);
  view->next();
  EXPECT_EQ(view->step(), 1);
  view->back();
  EXPECT_EQ(view->step(), 0);
  view->next();
  view->next();
  EXPECT_EQ(view->step(), 2);
  EXPECT_EQ(view->primary_label(), "下一步");
  view->back();
  EXPECT_EQ(view->step(), 1);
  view->next();
  view->next();  // "先不用": to the closing page, nothing saved
  EXPECT_EQ(view->step(), 3);
  // Reaching the closing page writes nothing. Only the final next saves, with onboarded set, and
  // it emits finished once.
  EXPECT_FALSE(saved_any());
  EXPECT_EQ(view->step_text(), "");
  EXPECT_EQ(view->primary_label(), "打开行情看板");
  QSignalSpy ended(view.get(), &OnboardingView::finished);
  view->next();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_TRUE(rig.saved().onboarded);
}

// Steps 0 to 2 are each tested in turn: start with no settings file, advance to that step, then
// skip. Each skip must save onboarded and end the guide.
TEST_F(GuideTest, SkippingOnAnyStepSavesOnboardedAndEnds) {
  for (int step = 0; step < 3; ++step) {
    // Removing the file keeps each round's save check from seeing what the previous round wrote.
    fs::remove(rig.data_dir() / "settings.json");
    auto view = make();
    for (int i = 0; i < step; ++i) view->next();
    QSignalSpy ended(view.get(), &OnboardingView::finished);
    view->skip();
    EXPECT_EQ(ended.count(), 1) << step;
    EXPECT_TRUE(rig.saved().onboarded) << step;
  }
}

// Choosing now loads the engine list once. The primary button stays disabled until the form holds
// a choice, and then it shows the test label.
TEST_F(GuideTest, TheAiStepTestsThenSavesWhatWasTested) {
  auto view = make();
  view->next();
  view->next();
  view->chooseNow();
  EXPECT_EQ(engine.loads, 1);
  engine.empty = false;
  EXPECT_TRUE(view->primary_disabled());  // no agent chosen yet
  form.held = AiChoice{"claude", "sonnet", "low"};
  view->form_changed(0);
  EXPECT_FALSE(view->primary_disabled());
  EXPECT_EQ(view->primary_label(), "测试并继续");
  // The first next starts a test and stays busy on step 2. A second next during the test starts
  // nothing.
  view->next();
  EXPECT_EQ(form.tests_started, 1);
  EXPECT_EQ(view->step(), 2);
  EXPECT_TRUE(view->primary_busy());
  view->next();  // testing: nothing
  EXPECT_EQ(form.tests_started, 1);
  EXPECT_EQ(view->step(), 2);
  // A passed result, delivered as form change kind 1, enables the daily switch and brings back the
  // plain next label. Nothing is saved yet.
  form.state = {AiTestState::Kind::Passed, 1.5, 700};
  view->form_changed(1);
  EXPECT_TRUE(view->daily_enabled());
  view->setDaily(true);
  EXPECT_TRUE(view->daily_on());
  EXPECT_EQ(view->primary_label(), "下一步");
  EXPECT_FALSE(saved_any());
  // Leaving the step saves the tested choice, the test's token count of 700 and the daily flag
  // together.
  view->next();
  EXPECT_EQ(view->step(), 3);
  const Settings saved = rig.saved();
  EXPECT_EQ(saved.ai, form.held);
  ASSERT_TRUE(saved.ai_last_test);
  EXPECT_EQ(saved.ai_last_test->tokens, 700);
  EXPECT_TRUE(saved.auto_daily);
  EXPECT_EQ(view->closing_lines()[2], "AI 分析：用 Claude Code 的 sonnet");
}

// A choice change (kind 0) turns the daily report off, even after a passed test had allowed it.
TEST_F(GuideTest, AFormChangeSwitchesTheDailyReportOff) {
  auto view = make();
  form.state = {AiTestState::Kind::Passed, 1, 1};
  view->setDaily(true);
  EXPECT_TRUE(view->daily_on());
  view->form_changed(0);
  EXPECT_FALSE(view->daily_on());
}

// With an empty engine list, the button lets the user move on and engines reads 2. Leaving the
// step saves nothing.
TEST_F(GuideTest, NoEngineFoundSkipsToTheEndWithoutSaving) {
  auto view = make();
  view->next();
  view->next();
  view->chooseNow();
  engine.empty = true;
  EXPECT_EQ(view->primary_label(), "先不用，下一步");
  EXPECT_FALSE(view->primary_disabled());
  EXPECT_EQ(view->engines(), 2);
  // copyCommand passes the install command to the copy hook and switches the copy label. recheck
  // forces exactly one engine reload.
  view->copyCommand();
  EXPECT_EQ(copied, "npm install -g @earendil-works/pi-coding-agent");
  EXPECT_EQ(view->copy_label(), "已复制");
  view->recheck();
  EXPECT_EQ(engine.forced, 1);
  view->next();
  EXPECT_EQ(view->step(), 3);
  EXPECT_FALSE(saved_any());
}

// Switching off twice leaves a single entry in agents_off, and switching back on removes it. Each
// call saves at once.
TEST_F(GuideTest, AgentsSwitchedOffAndOn) {
  fs::create_directories(rig.root() / "agents/codex/sessions");
  auto view = make();
  ASSERT_EQ(view->found().size(), 1u);
  view->setAgentEnabled(0, false);
  view->setAgentEnabled(0, false);
  EXPECT_EQ(rig.saved().agents_off, std::vector<std::string>{"codex"});
  view->setAgentEnabled(0, true);
  EXPECT_TRUE(rig.saved().agents_off.empty());
}

// Turning Claude's quota on waits for keychain consent and saves nothing, and keychainGo then
// saves it. Turning it on and then off drops the pending consent and saves false.
TEST_F(GuideTest, ClaudeWaitsForTheConsentAndOffSavesFalse) {
  auto view = make();
  view->next();
  const QVariantList rows = view->platforms();
  // The platform rows follow the login hook's agents in Codex, then Claude order.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()["agent"].toString(), "codex");
  EXPECT_EQ(rows[1].toMap()["agent"].toString(), "claude");
  view->setQuotaSource("claude", true);
  EXPECT_TRUE(view->keychain_pending());
  EXPECT_TRUE(view->platforms()[1].toMap()["on"].toBool());
  EXPECT_FALSE(saved_any());
  view->keychainGo();
  EXPECT_FALSE(view->keychain_pending());
  EXPECT_TRUE(rig.saved().reads_quota(Agent::Claude));
  view->setQuotaSource("claude", true);
  view->setQuotaSource("claude", false);
  EXPECT_FALSE(view->keychain_pending());
  EXPECT_FALSE(rig.saved().reads_quota(Agent::Claude));
}

// The view is built without make, so the login probe is still running. logins_known becomes true
// only after the job answers, and an empty login list yields no platform rows.
TEST_F(GuideTest, BeforeTheProbeOnlyTheSearchLine) {
  GuideHooks hooks = GuideHooks::real();
  hooks.logins = [] { return std::vector<Agent>{}; };
  OnboardingView view(&rig.store(), std::move(hooks));
  EXPECT_FALSE(view.logins_known());
  jobs::wait_until_idle();
  EXPECT_TRUE(view.logins_known());
  EXPECT_TRUE(view.platforms().isEmpty());
}

// Entering the quota step leaves one query counted. After the wait, a save through setRenew on the
// same step leaves the count at one.
TEST_F(GuideTest, AfterASaveTheQuotaStepAsksAgain) {
  auto view = make();
  view->next();
  EXPECT_EQ(rig.queries(), 1u);
  jobs::wait_until_idle();  // the dropped request answers as cancelled
  view->setRenew(false);
  EXPECT_EQ(rig.queries(), 1u);
}

// The AI step saves; going back to the quota step asks for a snapshot
// that shows what was saved.
TEST_F(GuideTest, GoingBackToTheQuotaStepAsksAgain) {
  // The count is one on the quota step and zero on the AI step. Going back to the quota step makes
  // it one again.
  auto view = make();
  view->next();
  EXPECT_EQ(rig.queries(), 1u);
  jobs::wait_until_idle();
  view->next();
  view->setRenew(false);
  EXPECT_EQ(rig.queries(), 0u);  // the AI step shows no quota
  view->back();
  EXPECT_EQ(view->step(), 1);
  EXPECT_EQ(rig.queries(), 1u);
  jobs::wait_until_idle();
}

// While the data directory cannot be written, skip keeps the guide open and shows the save-failed
// error. Once the directory is mended, skip ends the guide and clears the error.
TEST_F(GuideTest, AnUnwritableDataDirectoryKeepsTheGuideOpenWithTheError) {
  auto view = make();
  rig.break_data_dir();
  QSignalSpy ended(view.get(), &OnboardingView::finished);
  view->skip();
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(view->error().startsWith("保存失败：")) << view->error().toStdString();
  rig.mend_data_dir();
  view->skip();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(view->error(), "");
}

// Claude is read but not shown in the menu bar, and pi gets no name from menubar_line, so only
// Codex and Grok are listed.
TEST(ClosingTexts, MenubarLineAiLineAndTheScanTail) {
  Settings s;
  s.quota = {{"codex", true, true}, {"claude", true, false}, {"grok", true, true}, {"pi", true, true}};
  s.menubar_tokens = true;
  EXPECT_EQ(menubar_line(s), "菜单栏显示今日 token 和 Codex、Grok 的额度");
  s.menubar_tokens = false;
  EXPECT_EQ(menubar_line(s), "菜单栏显示 Codex、Grok 的额度");
  // With codex not read, no names remain, and the line then depends only on menubar_tokens.
  s.quota = {{"codex", false, true}};
  EXPECT_EQ(menubar_line(s), "菜单栏只显示水母");
  s.menubar_tokens = true;
  EXPECT_EQ(menubar_line(s), "菜单栏显示今日 token");
  EXPECT_EQ(ai_line(s), "AI 分析：以后用到时再选 agent 和模型");
  // An unknown agent id appears as given, followed by the model.
  s.ai = AiChoice{"mystery", "m", {}};
  EXPECT_EQ(ai_line(s), "AI 分析：用 mystery 的 m");
  // Totals are grouped by thousands, and the background tail appears only while the first scan is
  // not done.
  EXPECT_EQ(sessions_line(2, 1234, false), "纳入 2 家 agent，已读取 1,234 个会话，剩下的会在后台继续");
  EXPECT_EQ(sessions_line(2, 1234, true), "纳入 2 家 agent，已读取 1,234 个会话");
}

// The strip shows only during a scan with a nonzero total and before the closing page. For
// example, 30 of 120 gives a fraction of 0.25.
TEST_F(GuideTest, TheStripNeedsAScanWithATotalAndNotTheLastPage) {
  auto view = make();
  // Writes the shared scan status, bumps it and refreshes the store, so the view sees a new scan
  // state.
  const auto scan = [&](std::uint64_t done, std::uint64_t total, bool scanning) {
    rig.shared().scan.with([&](store::ScanStatus& s) {
      s.done = done;
      s.total = total;
      s.scanning = scanning;
    });
    rig.shared().bump();
    rig.store().refresh(std::chrono::steady_clock::now());
  };
  EXPECT_FALSE(view->strip_shown());
  scan(0, 0, true);
  EXPECT_FALSE(view->strip_shown());
  EXPECT_EQ(view->strip_fraction(), 0);
  scan(30, 120, true);
  EXPECT_TRUE(view->strip_shown());
  EXPECT_DOUBLE_EQ(view->strip_fraction(), 0.25);
  EXPECT_EQ(view->strip_text(), "30 / 120 · 已找到 0 个会话");
  // While the scan runs, the first closing line ends with the background tail.
  EXPECT_NE(view->closing_lines()[0].indexOf("，剩下的会在后台继续"), -1);
  view->next();
  view->next();
  view->next();
  EXPECT_EQ(view->step(), 3);
  EXPECT_FALSE(view->strip_shown());
  scan(120, 120, false);
}

}  // namespace
}  // namespace lumivore::onboarding
