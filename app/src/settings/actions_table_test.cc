// Every button and switch of the settings page and the first-run guide,
// driven as a click would, with the setting it must leave in the file.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <filesystem>
#include <functional>

#include "guide/onboarding.h"
#include "jobs/pending.h"
#include "settings/settings_view.h"
#include "settings/test_rig.h"
#include "testing/harness.h"
#include "testing/temp_env.h"

namespace lumivore::settings_view {
namespace {

namespace fs = std::filesystem;
using lumivore_core::settings::Settings;
using onboarding::OnboardingView;

// element labels failure messages and picks the extra checks below; a null saved means the click
// must leave no settings.json.
struct Row {
  const char* element;
  std::function<void(SettingsView&)> click;
  // The file after the click; none: the click writes nothing.
  std::function<bool(const Settings&)> saved;
};

TEST(SettingsActions, EachElementHasItsEffect) {
  // Rows with a null saved, such as switching quota-read-1 on or moving a row onto itself, expect
  // no file to be written.
  const Row rows[] = {
      {"menubar-tokens", [](SettingsView& v) { v.setMenubarTokens(false); },
       [](const Settings& s) { return !s.menubar_tokens; }},
      {"quota-read-0", [](SettingsView& v) { v.setQuotaRead(0, false); },
       [](const Settings& s) { return !s.quota[0].read; }},
      {"quota-read-1 on (consent first)", [](SettingsView& v) { v.setQuotaRead(1, true); }, nullptr},
      {"quota-menubar-0", [](SettingsView& v) { v.setQuotaMenubar(0, false); },
       [](const Settings& s) { return !s.quota[0].menubar; }},
      {"keychain-go", [](SettingsView& v) { v.confirmKeychain(); },
       [](const Settings& s) { return s.quota[1].agent == "claude" && s.quota[1].read; }},
      {"claude-renew", [](SettingsView& v) { v.setClaudeRenew(true); },
       [](const Settings& s) { return s.claude_auto_renew; }},
      {"ai-open", [](SettingsView& v) { v.openAi(); }, nullptr},
      {"auto-daily", [](SettingsView& v) { v.setAutoDaily(true); }, [](const Settings& s) { return s.auto_daily; }},
      {"missing", [](SettingsView& v) { v.toggleMissing(); }, nullptr},
      {"archive-now", [](SettingsView& v) { v.syncArchiveNow(); }, nullptr},
      {"reveal-data", [](SettingsView& v) { v.revealData(); }, nullptr},
      {"moving a row onto itself", [](SettingsView& v) { v.moveQuotaRow(1, 1); }, nullptr},
  };
  // Each row gets a new rig and view, so whether a file exists tells only whether that one click
  // wrote it.
  for (const Row& row : rows) {
    testing::StoreRig rig;
    SettingsHooks hooks = SettingsHooks::real();
    int reveals = 0;
    // Replaces the reveal hook with a counter, which only the reveal-data row checks.
    hooks.reveal = [&](const fs::path&) { ++reveals; };
    SettingsView view(&rig.store(), std::move(hooks));
    // Lets background jobs finish before the click, so the written check is not racing them.
    jobs::wait_until_idle();
    row.click(view);
    const bool written = fs::exists(rig.data_dir() / "settings.json");
    if (row.saved) {
      // An ASSERT failure here ends the whole test, not just this row.
      ASSERT_TRUE(written) << row.element;
      EXPECT_TRUE(row.saved(rig.saved())) << row.element;
    } else {
      EXPECT_FALSE(written) << row.element;
    }
    // These extra checks match the row's label exactly, so renaming a label silently drops its
    // check.
    if (std::string_view(row.element) == "reveal-data") {
      EXPECT_EQ(reveals, 1);
    }
    if (std::string_view(row.element) == "archive-now") {
      EXPECT_TRUE(view.archive_running());
    }
    if (std::string_view(row.element) == "missing") {
      EXPECT_TRUE(view.missing_expanded());
    }
    if (std::string_view(row.element) == "ai-open") {
      EXPECT_TRUE(view.ai_shown());
    }
  }
}

TEST(SettingsActions, ReopenOnboardingAsksForTheGuide) {
  testing::StoreRig rig;
  SettingsView view(&rig.store(), SettingsHooks::real());
  // The spy is attached before the call so that the emission is counted.
  QSignalSpy asked(&view, &SettingsView::reopenOnboarding);
  view.reopenGuide();
  EXPECT_EQ(asked.count(), 1);
  // Drains jobs before the view and rig go out of scope.
  jobs::wait_until_idle();
}

TEST(SettingsActions, TheIncludeCellNeverTogglesTheRowsList) {
  testing::StoreRig rig;
  // Two places of one source: its row opens the list of them.
  fs::create_directories(rig.root() / "agents/codex/sessions");
  fs::create_directories(rig.root() / "agents/codex/archived_sessions");
  SettingsView view(&rig.store(), SettingsHooks::real());
  jobs::wait_until_idle();
  ASSERT_FALSE(view.sources().isEmpty());
  ASSERT_TRUE(view.sources()[0].toMap()["expandable"].toBool());
  // The page's row over the view, pressed where a user would.
  lumivore_core::testing::TempDir dir;
  // A minimal scene with one SourceRow for source 0, bound to the test's view through a required
  // property.
  lumivore_core::testing::write_file(dir.path() / "Row.qml", R"(import QtQuick
import Lumivore
Item {
    id: scene
    required property SettingsView view
    SourceRow { width: 1000; view: scene.view; index: 0; modelData: scene.view.sources[0] }
}
)");
  // The view is handed in as the initial value of the required property, in a 1000×200 window.
  auto loaded = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir.path() / "Row.qml").string())),
                                             {{"view", QVariant::fromValue(&view)}}, QSize(1000, 200));
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  QQuickView& window = **loaded;
  const auto item = [&](const char* name) { return lumivore::testing::find_item(window.contentItem(), name); };
  const auto expanded = [&] { return view.sources()[0].toMap()["expanded"].toBool(); };
  QQuickItem* cell = item("include-0");
  QQuickItem* toggle = item("include-switch-0");
  QQuickItem* row = item("source-0");
  ASSERT_TRUE(cell && toggle && row);
  // Beside the switch and on it: the list stays shut, the switch switches.
  lumivore::testing::click(window, cell->mapToScene(QPointF(1, cell->height() / 2)));
  EXPECT_FALSE(expanded());
  // A press in the centre of the switch; the included state is read only after jobs drain.
  lumivore::testing::click(window, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)));
  jobs::wait_until_idle();
  EXPECT_FALSE(view.sources()[0].toMap()["included"].toBool());
  EXPECT_FALSE(expanded());
  // Anywhere else on the row opens it.
  lumivore::testing::click(window, row->mapToScene(QPointF(20, row->height() / 2)));
  EXPECT_TRUE(expanded());
}

// step is how many next() calls run before the click, to reach the page that holds the element.
struct GuideRow {
  const char* element;
  int step;
  std::function<void(OnboardingView&)> click;
  std::function<bool(const Settings&)> saved;
};

TEST(GuideActions, EachElementHasItsEffect) {
  const GuideRow rows[] = {
      {"ob-read-codex", 1, [](OnboardingView& v) { v.setQuotaSource("codex", false); },
       [](const Settings& s) { return !s.reads_quota(lumivore_core::model::Agent::Codex); }},
      {"ob-read-claude on", 1, [](OnboardingView& v) { v.setQuotaSource("claude", true); }, nullptr},
      {"ob-keychain-go", 1, [](OnboardingView& v) { v.keychainGo(); },
       [](const Settings& s) { return s.reads_quota(lumivore_core::model::Agent::Claude); }},
      {"ob-renew", 1, [](OnboardingView& v) { v.setRenew(true); }, [](const Settings& s) { return s.claude_auto_renew; }},
      {"ob-daily", 2, [](OnboardingView& v) { v.setDaily(true); }, nullptr},
      {"ob-now", 2, [](OnboardingView& v) { v.chooseNow(); }, nullptr},
      {"ob-later", 2, [](OnboardingView& v) { v.chooseLater(); }, nullptr},
      {"ob-copy", 2, [](OnboardingView& v) { v.copyCommand(); }, nullptr},
      {"ob-recheck", 2, [](OnboardingView& v) { v.recheck(); }, nullptr},
      {"ob-back", 2, [](OnboardingView& v) { v.back(); }, nullptr},
      {"ob-skip", 1, [](OnboardingView& v) { v.skip(); }, [](const Settings& s) { return s.onboarded; }},
  };
  for (const GuideRow& row : rows) {
    testing::StoreRig rig;
    onboarding::GuideHooks hooks = onboarding::GuideHooks::real();
    // With no detected logins and a no-op copy, the guide starts from the same state every time
    // and leaves the clipboard alone.
    hooks.logins = [] { return std::vector<lumivore_core::model::Agent>{}; };
    hooks.copy = [](const QString&) {};
    OnboardingView view(&rig.store(), std::move(hooks));
    jobs::wait_until_idle();
    // Rows with step 2 call next() twice.
    for (int i = 0; i < row.step; ++i) view.next();
    row.click(view);
    const bool written = fs::exists(rig.data_dir() / "settings.json");
    if (row.saved) {
      ASSERT_TRUE(written) << row.element;
      EXPECT_TRUE(row.saved(rig.saved())) << row.element;
    } else {
      EXPECT_FALSE(written) << row.element;
    }
    if (std::string_view(row.element) == "ob-back") {
      // back from step 2 must land on step 1.
      EXPECT_EQ(view.step(), 1);
    }
    if (std::string_view(row.element) == "ob-copy") {
      EXPECT_TRUE(view.copied());
    }
    if (std::string_view(row.element) == "ob-now") {
      EXPECT_TRUE(view.ai_now());
    }
  }
}

}  // namespace
}  // namespace lumivore::settings_view
