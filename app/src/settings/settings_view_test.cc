/*
 * Tests SettingsView against a real Store that StoreRig builds under a scratch root, checking that
 * each edit made through the QML-facing methods lands in settings.json or deliberately does not,
 * that a failure leaves a line in error(), and that counts, sizes and snapshots come from jobs
 * once the page is shown. Each test builds its view through make(), which keeps the real hooks
 * except reveal, records revealed folders, and settles the rig. The AI section is driven with
 * FakeEngine and FakeForm, whose fields the tests set to stand for form choices and test states.
 * Whether a save happened is read from settings.json's presence or from rig.saved().
 */
#include "settings/settings_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "jobs/pending.h"
#include "settings/test_rig.h"
#include "testing/url_recorder.h"
#include "tray/autostart.h"

namespace lumivore::settings_view {
namespace {

namespace fs = std::filesystem;
using lumivore_core::settings::AiChoice;
using lumivore_core::settings::Settings;
using lumivore_core::testing::write_file;
using testing::FakeEngine;
using testing::FakeForm;
using testing::StoreRig;

class SettingsViewTest : public ::testing::Test {
 protected:
  // Seeds one six-byte codex session log, so codex is the only found data source (found index 0)
  // and its size later reads "6 B".
  SettingsViewTest() {
    fs::create_directories(rig.root() / "agents/codex/sessions");
    write_file(rig.root() / "agents/codex/sessions/a.jsonl", "123456");
  }

  // Settling after construction lets the constructor's jobs finish before a test reads the view.
  std::unique_ptr<SettingsView> make() {
    SettingsHooks hooks = SettingsHooks::real();
    hooks.reveal = [this](const fs::path& dir) { revealed.push_back(dir); };
    auto view = std::make_unique<SettingsView>(&rig.store(), std::move(hooks));
    rig.settle();
    return view;
  }

  StoreRig rig;
  std::vector<fs::path> revealed;
};

// The first three moves keep a row in place, reach past the three rows, or use a negative index,
// and none of them may write the file; moving row 2 to 0 turns codex, claude, grok into grok,
// codex, claude.
TEST_F(SettingsViewTest, MovingAQuotaRowSavesOnlyARealMove) {
  auto view = make();
  view->moveQuotaRow(1, 1);
  view->moveQuotaRow(0, 3);
  view->moveQuotaRow(-1, 0);
  EXPECT_FALSE(fs::exists(rig.data_dir() / "settings.json"));
  view->moveQuotaRow(2, 0);
  const auto saved = rig.saved();
  ASSERT_EQ(saved.quota.size(), 3u);
  EXPECT_EQ(saved.quota[0].agent, "grok");
  EXPECT_EQ(saved.quota[1].agent, "codex");
  EXPECT_EQ(saved.quota[2].agent, "claude");
}

// Each case runs on a fresh view with settings.json removed first, so the file existing afterwards
// proves that this one switch saved.
TEST_F(SettingsViewTest, EverySwitchLandsInTheFile) {
  struct Case {
    const char* name;
    std::function<void(SettingsView&)> act;
    std::function<bool(const Settings&)> landed;
  };
  const Case cases[] = {
      {"menubar-tokens", [](SettingsView& v) { v.setMenubarTokens(false); },
       [](const Settings& s) { return !s.menubar_tokens; }},
      {"claude-renew", [](SettingsView& v) { v.setClaudeRenew(true); },
       [](const Settings& s) { return s.claude_auto_renew; }},
      {"auto-daily", [](SettingsView& v) { v.setAutoDaily(true); }, [](const Settings& s) { return s.auto_daily; }},
      {"quota-read codex", [](SettingsView& v) { v.setQuotaRead(0, false); },
       [](const Settings& s) { return !s.quota[0].read; }},
      {"quota-menubar codex", [](SettingsView& v) { v.setQuotaMenubar(0, false); },
       [](const Settings& s) { return !s.quota[0].menubar; }},
      {"include-switch codex", [](SettingsView& v) { v.setSourceIncluded(0, false); },
       [](const Settings& s) { return s.agents_off == std::vector<std::string>{"codex"}; }},
  };
  for (const Case& c : cases) {
    fs::remove(rig.data_dir() / "settings.json");
    auto view = make();
    c.act(*view);
    ASSERT_TRUE(fs::exists(rig.data_dir() / "settings.json")) << c.name;
    EXPECT_TRUE(c.landed(rig.saved())) << c.name;
    EXPECT_EQ(view->error(), "") << c.name;
  }
}

// break_data_dir makes the save fail; after mend_data_dir the next save writes the whole working
// copy, which is why the earlier menubar edit reaches the file too.
TEST_F(SettingsViewTest, AFailedSaveShowsItsLineUntilTheNextSuccess) {
  auto view = make();
  rig.break_data_dir();
  view->setMenubarTokens(false);
  EXPECT_TRUE(view->error().startsWith("保存失败：")) << view->error().toStdString();
  EXPECT_FALSE(view->menubar_tokens());  // the working copy keeps the edit
  rig.mend_data_dir();
  view->setClaudeRenew(true);
  EXPECT_EQ(view->error(), "");
  EXPECT_FALSE(rig.saved().menubar_tokens);
}

// Switching codex off twice must leave a single "codex" in agents_off, and switching it back on
// must empty the list.
TEST_F(SettingsViewTest, SwitchingAnAgentOffTwiceKeepsOneIdAndOnRemovesIt) {
  auto view = make();
  ASSERT_EQ(view->sources().size(), 1);
  view->setSourceIncluded(0, false);
  view->setSourceIncluded(0, false);
  EXPECT_EQ(rig.saved().agents_off, std::vector<std::string>{"codex"});
  EXPECT_FALSE(view->sources()[0].toMap()["included"].toBool());
  view->setSourceIncluded(0, true);
  EXPECT_TRUE(rig.saved().agents_off.empty());
}

// Row 1 is claude: switching its reading on shows the row as on and sets keychain_pending, but
// writes nothing until confirmKeychain; switching it off saves at once with no consent step.
TEST_F(SettingsViewTest, ClaudeWaitsForTheConsentBeforeReading) {
  auto view = make();
  ASSERT_EQ(rig.store().settings().quota[1].agent, "claude");
  view->setQuotaRead(1, true);
  EXPECT_TRUE(view->keychain_pending());
  EXPECT_TRUE(view->quota_rows()[1].toMap()["readOn"].toBool());
  EXPECT_FALSE(fs::exists(rig.data_dir() / "settings.json"));
  view->confirmKeychain();
  EXPECT_FALSE(view->keychain_pending());
  EXPECT_TRUE(rig.saved().quota[1].read);
  view->setQuotaRead(1, false);
  EXPECT_FALSE(rig.saved().quota[1].read);
}

// Row 2 is grok, whose reading starts off, so its menubar box is shown unchecked and cannot be
// ticked.
TEST_F(SettingsViewTest, AReadingSwitchedOffShowsNotReadAndAnUncheckedDisabledBox) {
  auto view = make();
  const QVariantMap grok = view->quota_rows()[2].toMap();
  EXPECT_EQ(grok["statusText"].toString(), "未读取");
  EXPECT_FALSE(grok["menubarChecked"].toBool());
  EXPECT_FALSE(grok["menubarEnabled"].toBool());
}

// The AI choice is saved straight to the Store here, not through the view; sync_from_store must
// load it into each form once, leave the engine unreloaded, and leave the file byte for byte as it
// was, so the sync itself saves nothing.
TEST_F(SettingsViewTest, AChangeSavedElsewhereShowsAndTheFormsFollowWithoutSaving) {
  auto view = make();
  FakeEngine engine;
  FakeForm primary, fallback;
  view->set_ai(&engine, &primary, &fallback);
  Settings next = rig.store().settings();
  next.ai = AiChoice{"codex", "gpt-5", "low"};
  ASSERT_TRUE(rig.store().set_settings(next));
  const auto file_before = lumivore_core::testing::read_file(rig.data_dir() / "settings.json");
  view->sync_from_store();
  EXPECT_TRUE(view->ai_set());
  EXPECT_EQ(primary.held, next.ai);
  EXPECT_EQ(primary.loads, 1);
  EXPECT_EQ(fallback.loads, 1);
  EXPECT_EQ(engine.reloads, 0);
  EXPECT_EQ(lumivore_core::testing::read_file(rig.data_dir() / "settings.json"), file_before);
}

// The last assertion checks that the autostart entry is written under the rig's root.
TEST_F(SettingsViewTest, LaunchAtLoginWritesAndRemovesTheEntry) {
  auto view = make();
  EXPECT_FALSE(view->launch_at_login());
  view->setLaunchAtLogin(true);
  EXPECT_TRUE(view->launch_at_login());
  EXPECT_TRUE(fs::exists(autostart::entry_path()));
  EXPECT_TRUE(autostart::entry_path().string().starts_with(rig.root().string()));
  view->setLaunchAtLogin(false);
  EXPECT_FALSE(fs::exists(autostart::entry_path()));
  EXPECT_EQ(view->error(), "");
}

// A program run from a build tree starts that build's copy at login, and the
// row says so; an installed program's row is the plain description.
TEST_F(SettingsViewTest, TheLaunchAtLoginRowNamesABuildTreesProgram) {
  // The test binary runs from a build tree, so the real program hook yields the longer text; the
  // installed case points the program hook at a usr/bin path under the root.
  const QString plain = QStringLiteral("开机后只在菜单栏运行，打开窗口前几乎不占资源");
  const std::string test_program = autostart::current_executable().value_or("");
  ASSERT_TRUE(autostart::build_tree_of(test_program)) << test_program;
  EXPECT_EQ(make()->launch_at_login_description(),
            plain + QStringLiteral("\n此程序从构建目录运行，登录时启动的是这份构建：") +
                QString::fromStdString(test_program));

  write_file(rig.root() / "usr/bin/lumivore", "");
  SettingsHooks hooks = SettingsHooks::real();
  hooks.program = [this] { return (rig.root() / "usr/bin/lumivore").string(); };
  const SettingsView installed(&rig.store(), std::move(hooks));
  EXPECT_EQ(installed.launch_at_login_description(), plain);
}

// XDG_CONFIG_HOME points inside a regular file, so the autostart folder cannot be made; the switch
// must stay off and the failure line must show.
TEST_F(SettingsViewTest, AnUnwritableAutostartFolderShowsTheFailureAndKeepsTheSwitch) {
  write_file(rig.root() / "plain", "x");
  lumivore_core::testing::ScopedEnv env;
  env.set("XDG_CONFIG_HOME", (rig.root() / "plain/config").string());
  auto view = make();
  view->setLaunchAtLogin(true);
  EXPECT_FALSE(view->launch_at_login());
  EXPECT_TRUE(view->error().startsWith("设置登录启动失败：")) << view->error().toStdString();
}

// Walks the AI section: openAi shows the rows and loads the engine list once without saving; the
// warning names a missing agent only once the form reports its found agents; change kind 0 saves
// the choice; kind 1 records ai_last_test only for a passed test, here with 900 tokens.
TEST_F(SettingsViewTest, TheAiSectionFromNotSetToTestedAndTheFallbackCleared) {
  auto view = make();
  FakeEngine engine;
  FakeForm primary, fallback;
  view->set_ai(&engine, &primary, &fallback);
  EXPECT_FALSE(view->ai_shown());
  view->openAi();
  EXPECT_TRUE(view->ai_shown());
  EXPECT_EQ(engine.loads, 1);
  EXPECT_FALSE(fs::exists(rig.data_dir() / "settings.json"));

  primary.held = AiChoice{"opencode", "m1", {}};
  EXPECT_EQ(view->ai_warning(), "");  // the found agents still load
  primary.found = std::vector<std::string>{"claude"};
  EXPECT_EQ(view->ai_warning(), "找不到 opencode：它不在登录 shell 的 PATH 里");

  view->primary_form_changed(0);
  EXPECT_EQ(rig.saved().ai, primary.held);
  EXPECT_EQ(view->test_label(), "测试");
  primary.state = {AiTestState::Kind::Failed, 0, 0};
  view->primary_form_changed(1);
  EXPECT_FALSE(rig.saved().ai_last_test);
  primary.state = {AiTestState::Kind::Passed, 2.5, 900};
  view->primary_form_changed(1);
  ASSERT_TRUE(rig.saved().ai_last_test);
  EXPECT_EQ(rig.saved().ai_last_test->tokens, 900);
  EXPECT_EQ(view->test_label(), "再测一次");
  // Background jobs are drained before the test line is read.
  jobs::wait_until_idle();
  EXPECT_NE(view->test_line().indexOf("（OpenCode 会带上自己的系统提示词）"), -1) << view->test_line().toStdString();

  // For the fallback, kind 1 never saves even when the form's choice was cleared; only the
  // following kind 0 clears fallback_ai in the file.
  fallback.held = AiChoice{"codex", "x", {}};
  view->fallback_form_changed(0);
  EXPECT_EQ(rig.saved().fallback_ai, fallback.held);
  fallback.held.reset();
  view->fallback_form_changed(1);
  EXPECT_TRUE(rig.saved().fallback_ai);  // a test's end never saves
  view->fallback_form_changed(0);
  EXPECT_FALSE(rig.saved().fallback_ai);
}

// Before set_ai there is no form, so the test is disabled.
TEST_F(SettingsViewTest, TheTestRowFollowsThePrimaryForm) {
  auto view = make();
  EXPECT_TRUE(view->test_disabled());  // no form at all
  FakeEngine engine;
  FakeForm primary, fallback;
  view->set_ai(&engine, &primary, &fallback);
  using Kind = AiTestState::Kind;
  struct Case {
    std::optional<AiChoice> choice;
    Kind kind;
    bool disabled, busy, form_line;
  };
  const AiChoice chosen{"claude", "opus", {}};
  // A missing choice or an empty model disables the test; with a full choice, only Running is
  // busy, and Running, Failed and Passed show the form's own test line.
  const Case cases[] = {
      {std::nullopt, Kind::Idle, true, false, false},     {AiChoice{"claude", "", {}}, Kind::Idle, true, false, false},
      {chosen, Kind::Idle, false, false, false},          {chosen, Kind::Running, false, true, true},
      {chosen, Kind::Failed, false, false, true},         {chosen, Kind::Passed, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    primary.held = c.choice;
    primary.state.kind = c.kind;
    EXPECT_EQ(view->test_disabled(), c.disabled);
    EXPECT_EQ(view->test_busy(), c.busy);
    EXPECT_EQ(view->form_test_shown(), c.form_line);
  }
  EXPECT_EQ(view->model_note(), "你最近 30 天在 Claude Code 里用过的模型；也可以手填");
  view->startTest();
  EXPECT_EQ(primary.tests_started, 1);
}

// The first block opens the section by hand; the second starts with a choice already saved, so
// set_ai, called after the page is shown, must load the engine list once and unforced.
TEST_F(SettingsViewTest, TheEngineListIsAskedForOnceTheSectionShowsItsRows) {
  {
    auto view = make();
    FakeEngine engine;
    FakeForm primary, fallback;
    view->set_ai(&engine, &primary, &fallback);
    view->set_shown(true);
    EXPECT_EQ(engine.loads, 0);  // the not-set row needs none
    view->openAi();
    EXPECT_EQ(engine.loads, 1);
  }
  Settings set = rig.store().settings();
  set.ai = AiChoice{"claude", "opus", {}};
  ASSERT_TRUE(rig.store().set_settings(set));
  auto view = make();
  FakeEngine engine;
  FakeForm primary, fallback;
  view->set_shown(true);
  view->set_ai(&engine, &primary, &fallback);
  EXPECT_EQ(engine.loads, 1);
  EXPECT_EQ(engine.forced, 0);
}

// The log folders are walked once the page shows, not when it is made; the
// index's count shows at once, during the first scan too, and is taken
// again when that scan ends.
TEST_F(SettingsViewTest, CountsAndSizesArriveFromTheJobOnceThePageShows) {
  // Before the page shows, the codex row has no counts and cannot expand, and the missing-sources
  // text already lists Claude Code.
  auto view = make();
  QVariantMap row = view->sources()[0].toMap();
  EXPECT_EQ(row["agent"].toString(), "codex");
  EXPECT_EQ(row["sessions"].toString(), "");
  EXPECT_EQ(row["bytes"].toString(), "");
  EXPECT_FALSE(row["expandable"].toBool());
  EXPECT_NE(view->missing_text().indexOf("没有找到：Claude Code、"), -1);

  // Showing the page starts the walk: 0 sessions, since the index holds none, and the single
  // six-byte log.
  view->set_shown(true);
  rig.settle();
  row = view->sources()[0].toMap();
  EXPECT_EQ(row["sessions"].toString(), "0");
  EXPECT_EQ(row["bytes"].toString(), "6 B");

  // A four-byte log is added and the first scan is marked done; the refresh must bring a fresh
  // count of 6 + 4 = 10 bytes.
  write_file(rig.root() / "agents/codex/sessions/b.jsonl", "1234");
  rig.shared().scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
  rig.store().refresh(std::chrono::steady_clock::now());
  rig.settle();
  row = view->sources()[0].toMap();
  EXPECT_EQ(row["sessions"].toString(), "0");
  EXPECT_EQ(row["bytes"].toString(), "10 B");
}

// With the first scan already done before the view exists, one count after showing must give the
// sessions figure.
TEST_F(SettingsViewTest, CountsTakenAfterTheFirstScanStandAtOnce) {
  rig.shared().scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
  rig.store().refresh(std::chrono::steady_clock::now());
  auto view = make();
  view->set_shown(true);
  rig.settle();
  EXPECT_EQ(view->sources()[0].toMap()["sessions"].toString(), "0");
}

// The real hook opens the folder as the workbench opens a project's, and
// only a folder that exists.
TEST_F(SettingsViewTest, TheRealRevealOpensTheDataFolderThroughTheFileManagerLayer) {
  // The recorder catches file URLs; the missing folder is not opened, so exactly one URL is
  // recorded.
  lumivore::testing::UrlRecorder fake({"file"});
  const SettingsHooks hooks = SettingsHooks::real();
  hooks.reveal(rig.data_dir());
  hooks.reveal(rig.data_dir() / "missing");
  ASSERT_EQ(fake.opened.size(), 1);
  EXPECT_EQ(fake.opened[0], QUrl::fromLocalFile(QString::fromStdString(rig.data_dir().string())));
}

// revealData goes through the reveal hook with the data directory; with no archive built, the size
// text reads "尚未建立".
TEST_F(SettingsViewTest, RevealShowsTheDataDirectoryAndAboutIsTheDevelopmentForm) {
  auto view = make();
  view->revealData();
  ASSERT_EQ(revealed.size(), 1u);
  EXPECT_EQ(revealed[0], rig.data_dir());
  EXPECT_EQ(view->about_title(), "Lumivore 0.2.1");
  EXPECT_EQ(view->archive_size_text(), "尚未建立");
}

// Showing the page asks for one snapshot; a save while that request is still out asks for none
// more, and once the jobs drain, the next save asks again.
TEST_F(SettingsViewTest, ASaveAsksForANewSnapshotWhileShown) {
  auto view = make();
  view->set_shown(true);
  EXPECT_EQ(rig.queries(), 1u);
  view->setMenubarTokens(false);
  // The first request is still out: nothing more until it answers.
  EXPECT_EQ(rig.queries(), 0u);
  jobs::wait_until_idle();  // the dropped requests answer as cancelled
  view->setClaudeRenew(true);
  EXPECT_EQ(rig.queries(), 1u);
}

}  // namespace
}  // namespace lumivore::settings_view
