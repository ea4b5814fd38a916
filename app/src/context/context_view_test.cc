// The context tab's body loaded offscreen over a workbench's open session:
// what it shows, and where its clicks and its hover go.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <functional>
#include <memory>
#include <string>

#include "controls/area_chart_item.h"
#include "controls/layers_item.h"
#include "testing/harness.h"
#include "testing/index_fixture.h"
#include "testing/temp_env.h"
#include "theme/fake_desktop_settings.h"
#include "theme/theme.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::context_view {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;
using lumivore::testing::find_item;

// Each test gets a fresh index from IndexFixture, opens one of its sessions through a workbench
// bench and loads the context tab's QML offscreen; TearDown fails the test if the message guard
// caught anything.
class ContextView : public lumivore_core::testing::IndexFixture {
 protected:
  // Every test starts from the plain theme with no desktop settings, so palettes and repaint
  // counts do not depend on the machine running it.
  void SetUp() override { theme::Theme::install(std::make_unique<theme::NoDesktopSettings>()); }
  void TearDown() override {
    // The view goes first because its `detail` property points into the bench's workbench; the
    // bench is dropped only after nothing in QML can reach it.
    view_.reset();
    bench_.reset();
    // All messages the guard collected during the test are joined into the failure text.
    EXPECT_TRUE(guard_.messages().isEmpty()) << guard_.messages().join("\n").toStdString();
  }

  // Opens `key` with its context data and shows the tab's body for it.
  void open(const std::string& key) {
    // The analyses database sits beside the fixture's index in the same directory.
    bench_ = std::make_unique<workbench::testing::Bench>(index_path(), index_path().parent_path() / "analyses.db");
    bench_->wb->openSession(QString::fromStdString(key));
    // Settling after openSession lets the session's detail exist before loadContext asks for its
    // context data.
    bench_->settle();
    bench_->wb->loadContext(true);
    // A second settle lets the context answer land, so the asserts below see context_loaded()
    // true.
    bench_->settle();
    ASSERT_NE(detail(), nullptr);
    ASSERT_TRUE(detail()->context_loaded());
    // A one-line QML file instantiates ContextView from the Lumivore module, so the tab's body
    // loads as the app builds it, given only `detail`.
    write_file(dir_ / "Tab.qml", "import Lumivore\nContextView {}\n");
    auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir_ / "Tab.qml").string())),
                                             {{"detail", QVariant::fromValue(detail())}}, QSize(920, 1320));
    ASSERT_TRUE(view.has_value()) << view.error().to_string();
    view_ = std::move(*view);
    // Rendering one frame here makes layout and the paint counters current before any test reads
    // them.
    lumivore::testing::grab(*view_);
  }

  workbench::SessionDetail* detail() const { return bench_->wb->detail(); }
  // Looks an item up by objectName under `below`, or under the root object when `below` is null; a
  // miss records a failure naming the item but still returns null.
  QQuickItem* item(const QString& name, QQuickItem* below = nullptr) const {
    QQuickItem* found = find_item(below ? below : view_->rootObject(), name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // Maps fractions of the item's size to scene coordinates: fx = 0.999 on an item 800 px wide
  // gives x = 799.2 in item coordinates, then mapped to the scene.
  QPointF at(QQuickItem* item, double fx, double fy) const {
    return item->mapToScene(QPointF(item->width() * fx, item->height() * fy));
  }
  void click(QQuickItem* item, double fx = 0.5, double fy = 0.5) {
    lumivore::testing::click(*view_, at(item, fx, fy));
    // Grabbing after each click lets the next read see the repaint the click caused.
    lumivore::testing::grab(*view_);
  }

  // The curve's painted items: the areas, the layers under and over them.
  struct CurvePaints {
    int area = 0;
    int shapes = 0;
    int back = 0;
    int front = 0;
  };
  // Sums the counters of every area item and layers item under the curve region; layers named
  // "context-tips" count as front and all other layers as back. A missing region yields all zeros.
  CurvePaints curve_paints() const {
    CurvePaints paints;
    QQuickItem* region = item("context-curve-region");
    if (region == nullptr) return paints;
    for (const auto* area : region->findChildren<controls::AreaChartItem*>()) {
      paints.area += area->paint_count();
      paints.shapes += area->shape_builds();
    }
    for (const auto* layers : region->findChildren<controls::LayersItem*>()) {
      (layers->objectName() == "context-tips" ? paints.front : paints.back) += layers->paint_count();
    }
    return paints;
  }

  // Declared first, so it is destroyed after the view, the bench and the temp directory.
  lumivore::testing::MessageGuard guard_;
  TempDir dir_;
  std::unique_ptr<workbench::testing::Bench> bench_;
  std::unique_ptr<QQuickView> view_;
};

TEST_F(ContextView, TheTabShowsTheSessionsCallsAndTheLastOne) {
  open("claude:p");
  QQuickItem* body = item("context-view");
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isVisible());
  EXPECT_FALSE(item("context-empty")->isVisible());
  EXPECT_NE(item("summary-2"), nullptr);
  // The summary for the third call exists too, even without logs behind it.
  EXPECT_NE(item("summary-3"), nullptr);  // the fixture's logs are not on disk
  EXPECT_EQ(item("ctx-model")->property("text").toString(), "claude-haiku-4-5");
  EXPECT_EQ(item("ctx-model")->property("fullText").toString(), "claude-haiku-4-5");
  // The header names the second call because the selection starts on the session's last call.
  EXPECT_TRUE(item("ctx-call")->property("text").toString().startsWith("第 2 次调用 · "));
  ASSERT_NE(item("part-0", item("ctx-parts")), nullptr);
  // A composition row's name is the table row's 14/21/400 text.
  QQuickItem* label = item("part-label", item("part-0", item("ctx-parts")));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("font").value<QFont>().pixelSize(), 14);
  EXPECT_EQ(label->property("lineHeight").toReal(), 21);
  EXPECT_EQ(label->property("font").value<QFont>().weight(), QFont::Normal);
  // The first label carries the date; a later label on the same day shows only the time.
  EXPECT_EQ(item("axis-label-0")->property("text").toString(), "#1 · 1月1日 01:00");
  EXPECT_EQ(item("axis-label-4")->property("text").toString(), "#2 · 03:00");
}

TEST_F(ContextView, TheCurvesEdgesSelectTheFirstAndTheLastCall) {
  open("claude:p");
  QQuickItem* curve = item("context-curve-region");
  ASSERT_NE(curve, nullptr);
  // x fraction 0 falls on call 0; 0.999 rather than 1.0 keeps the point inside the item while
  // reaching the last call.
  click(curve, 0.0, 0.5);
  EXPECT_EQ(detail()->selected_call(), 0);
  EXPECT_TRUE(item("ctx-call")->property("text").toString().startsWith("第 1 次调用 · "));
  click(curve, 0.999, 0.5);
  EXPECT_EQ(detail()->selected_call(), 1);
}

// A selection moves only the cursor: the areas and the grid keep their
// shapes and are not painted again; the front layers are.
TEST_F(ContextView, ASelectionRepaintsOnlyTheFrontLayers) {
  open("claude:p");
  const CurvePaints before = curve_paints();
  ASSERT_GT(before.area, 0);
  ASSERT_GT(before.back, 0);
  // The chip selects call 0, away from the initial last call, so the cursor must move.
  click(item("moment-1"));
  ASSERT_EQ(detail()->selected_call(), 0);
  const CurvePaints after = curve_paints();
  EXPECT_EQ(after.area, before.area);
  EXPECT_EQ(after.shapes, before.shapes);
  EXPECT_EQ(after.back, before.back);
  // Only the front count grows because the cursor's line and dot live among the front layers.
  EXPECT_GT(after.front, before.front);
}

// New context data for the open session rebuilds the whole curve.
TEST_F(ContextView, NewContextDataRepaintsTheWholeCurve) {
  open("claude:p");
  const CurvePaints before = curve_paints();
  // As the context job's answer arrives after the session's logs grew.
  lumivore_core::context::ContextData again = *detail()->context();
  detail()->set_context(std::move(again), detail()->loaded().messages.size());
  lumivore::testing::grab(*view_);
  const CurvePaints after = curve_paints();
  // A higher shape count proves a rebuild, not just a repaint of cached paths.
  EXPECT_GT(after.shapes, before.shapes);
  EXPECT_GT(after.area, before.area);
  EXPECT_GT(after.back, before.back);
  EXPECT_GT(after.front, before.front);
}

// The desktop turning dark paints every layer again in the dark palette.
TEST_F(ContextView, AThemeChangeRepaintsTheWholeCurve) {
  // With LUMIVORE_APPEARANCE unset, the theme follows the fake desktop; ScopedEnv restores the
  // variable when it goes out of scope.
  ScopedEnv env;
  env.unset("LUMIVORE_APPEARANCE");
  // The fake desktop starts light, so the change below is a real switch to dark.
  theme::FakeDesktopSettings* desktop = &theme::install_fake_desktop(false);
  // Later tests expect the plain theme back; the view holding this one goes first.
  struct PlainThemeAfter {
    std::function<void()> restore;
    ~PlainThemeAfter() { restore(); }
  } plain_after{[this] {
    view_.reset();
    bench_.reset();
    theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
  }};
  open("claude:p");
  const CurvePaints before = curve_paints();
  theme::DesktopAppearance dark;
  dark.dark = true;
  desktop->change(dark);
  // Delivers the desktop's change to the theme before checking that it turned dark.
  QCoreApplication::processEvents();
  ASSERT_TRUE(theme::Theme::instance().dark());
  lumivore::testing::grab(*view_);
  const CurvePaints after = curve_paints();
  EXPECT_GT(after.area, before.area);
  EXPECT_GT(after.back, before.back);
  EXPECT_GT(after.front, before.front);
}

TEST_F(ContextView, AChipSelectsItsCall) {
  open("claude:p");
  // The peak is the first call, so the second chip is the peak's.
  QQuickItem* peak = item("moment-1");
  ASSERT_NE(peak, nullptr);
  click(peak);
  EXPECT_EQ(detail()->selected_call(), 0);
}

TEST_F(ContextView, HoveringTheCurveShowsTheCallsTooltip) {
  open("claude:p");
  QQuickItem* tips = item("context-tips");
  ASSERT_NE(tips, nullptr);
  // Two moves make the pointer enter the curve and then travel within it; at 0.9 of the width the
  // hover falls in the second call's slot.
  lumivore::testing::move_to(*view_, at(item("context-curve-region"), 0.5, 0.5));
  lumivore::testing::move_to(*view_, at(item("context-curve-region"), 0.9, 0.5));
  lumivore::testing::grab(*view_);
  EXPECT_EQ(tips->property("hoverSlot").toInt(), 1);
  // The tooltip is searched from the window's content item rather than under the tab's root
  // object.
  QQuickItem* tooltip = item("context-tips-tooltip", view_->contentItem());
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->isVisible());
  EXPECT_TRUE(item("chart-tip-title", tooltip)->property("text").toString().startsWith("#2 · "));
}

TEST_F(ContextView, AnItemWithAMessageOpensItInTheConversation) {
  open("claude:p");
  QQuickItem* items = item("ctx-items");
  ASSERT_NE(items, nullptr);
  QQuickItem* linked = nullptr;
  // Scans the first 15 rows for one whose `clickable` is true, the rows that carry a message.
  for (int row = 0; row < 15 && linked == nullptr; ++row) {
    QQuickItem* candidate = find_item(items, QStringLiteral("ctx-item-%1").arg(row));
    if (candidate && candidate->property("clickable").toBool()) linked = candidate;
  }
  ASSERT_NE(linked, nullptr);
  click(linked);
  // Tab 0 is the conversation; a non-negative reveal position means a message was targeted.
  EXPECT_EQ(detail()->tab(), 0);
  EXPECT_GE(detail()->reveal_position(), 0);
}

TEST_F(ContextView, ASessionWithoutCallsShowsTheEmptyState) {
  // This agent session has no calls, so only the empty state shows.
  open("claude:p/agent-b");
  EXPECT_TRUE(item("context-empty")->isVisible());
  EXPECT_FALSE(item("context-view")->isVisible());
}

}  // namespace
}  // namespace lumivore::context_view
