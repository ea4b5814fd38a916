// The settings page loaded offscreen and used as a user does: a quota row
// dragged by its handle, a data source's include switch pressed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>

#include <filesystem>

#include "ai/ai.h"
#include "settings/settings_view.h"
#include "settings/test_rig.h"
#include "shell/window_ai.h"
#include "testing/ai_samples.h"
#include "testing/harness.h"
#include "theme/theme.h"

namespace lumivore::settings_view {
namespace {

namespace fs = std::filesystem;
using testing::StoreRig;

// Fixture that builds a SettingsView over a test store rig, attaches sample AI forms, shows the
// view, and loads SettingsPage.qml offscreen with the view and the forms passed in as properties.
class SettingsPageView : public ::testing::Test {
 protected:
  void SetUp() override {
    theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
    // Oh My Pi's own folder and a profile: a source with two places.
    for (const char* d : {"agents/codex/sessions", "home/.omp/agent/sessions", "home/.omp/profiles/a/agent/sessions"}) {
      // Creates the folders the data sources look for; the two sessions folders under home give
      // the omp source two existing roots, and sources() marks a row expandable at two or more.
      fs::create_directories(rig.root() / d);
    }
    SettingsHooks hooks = SettingsHooks::real();
    // reveal and recent_inputs are replaced, so the test opens no folder and reads no analysis
    // store.
    hooks.reveal = [](const fs::path&) {};
    hooks.recent_inputs = [] { return std::vector<std::int64_t>{}; };
    view = std::make_unique<SettingsView>(&rig.store(), std::move(hooks));
    ai = lumivore::testing::sample_ai(rig.data_dir(), lumivore::testing::sample_ai_options());
    shell::SettingsAi& forms = shell::SettingsAi::attach(*view, ai.get());
    // Showing the view starts the count, archive-size and snapshot work; settle lets that work
    // finish before the QML is loaded against the view.
    view->set_shown(true);
    rig.settle();
    auto loaded = lumivore::testing::load_view(
        QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/settings/SettingsPage.qml")),
        {{"model", QVariant::fromValue(view.get())},
         {"aiForm", QVariant::fromValue(forms.primary())},
         {"aiFallbackForm", QVariant::fromValue(forms.fallback())}},
        QSize(1060, 2400));
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    window = std::move(*loaded);
    lumivore::testing::grab(*window);
  }
  void TearDown() override {
    // The window is released before the view it binds to, and then pending work settles; any
    // message the guard caught during the test fails it.
    window.reset();
    view.reset();
    rig.settle();
    EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
  }

  // Looks an item up by name, records a test failure when it is absent, and returns null so
  // callers can ASSERT on the result.
  QQuickItem* item(const QString& name) {
    QQuickItem* found = lumivore::testing::find_item(window->rootObject(), name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // The centre of an item in scene coordinates, which is where the press and click helpers act.
  static QPointF centre(const QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
  // The agent's index among the view's found sources, or -1; the include-switch and source item
  // names carry this same index.
  int source_row(const char* agent) const {
    const QVariantList sources = view->sources();
    for (qsizetype i = 0; i < sources.size(); ++i) {
      if (sources[i].toMap()["agent"].toString() == QLatin1String(agent)) return static_cast<int>(i);
    }
    return -1;
  }
  bool expanded(int row) const { return view->sources()[row].toMap()["expanded"].toBool(); }
  bool included(int row) const { return view->sources()[row].toMap()["included"].toBool(); }

  // Declared first, so it outlives the rig, AI, view and window, since members are destroyed in
  // reverse order.
  lumivore::testing::MessageGuard guard;
  StoreRig rig;
  std::unique_ptr<ai::Ai> ai;
  std::unique_ptr<SettingsView> view;
  std::unique_ptr<QQuickView> window;
};

TEST_F(SettingsPageView, DraggingAQuotaRowByItsHandleMovesItAndDropsTheGhost) {
  QQuickItem* handle = item("quota-handle-0");
  QQuickItem* target = item("quota-row-2");
  QQuickItem* ghost = item("drag-ghost");
  ASSERT_TRUE(handle && target && ghost);
  const QPointF from = centre(handle);
  const QPointF to = centre(target);
  lumivore::testing::press(*window, from);
  // Moves in eight steps instead of one jump, processing events after each, so the drag passes
  // through intermediate positions before the ghost is checked mid-drag.
  for (int step = 1; step <= 8; ++step) {
    lumivore::testing::move_to(*window, from + (to - from) * step / 8.0);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(ghost->isVisible());
  lumivore::testing::release(*window, to);
  QCoreApplication::processEvents();
  // Settling lets the save reach the store before rig.saved() is read.
  rig.settle();
  EXPECT_FALSE(ghost->isVisible());
  const auto saved = rig.saved();
  // The move is erase then insert, so taking row 0 to row 2 puts codex last and shifts the former
  // row 1, claude, to the front.
  ASSERT_EQ(saved.quota.size(), 3u);
  EXPECT_EQ(saved.quota[0].agent, "claude");
  EXPECT_EQ(saved.quota[2].agent, "codex");
}

TEST_F(SettingsPageView, TheIncludeSwitchNeverFoldsTheRowWhileTheRowItselfDoes) {
  const int omp = source_row("omp");
  ASSERT_GE(omp, 0);
  ASSERT_FALSE(expanded(omp));
  QQuickItem* toggle = item(QStringLiteral("include-switch-%1").arg(omp));
  ASSERT_TRUE(toggle);
  // The click turns inclusion off but must leave the row folded.
  lumivore::testing::click(*window, centre(toggle));
  rig.settle();
  lumivore::testing::grab(*window);
  EXPECT_FALSE(included(omp));
  EXPECT_FALSE(expanded(omp));
  // The same row pressed beside its switch opens its list of places.
  QQuickItem* row = item(QStringLiteral("source-%1").arg(omp));
  ASSERT_TRUE(row);
  // A point 24 px from the left edge lands on the row itself rather than on its switch, and a
  // click there toggles expansion.
  lumivore::testing::click(*window, row->mapToScene(QPointF(24, row->height() / 2)));
  rig.settle();
  EXPECT_TRUE(expanded(omp));
}

}  // namespace
}  // namespace lumivore::settings_view
