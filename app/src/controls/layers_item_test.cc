// The chart stack loaded offscreen: hover over the front layers, the
// tooltip on the overlay, and which items repaint.
#include "controls/layers_item.h"

#include <gtest/gtest.h>

#include <QQuickView>

#include "controls/area_chart_item.h"
#include "controls/area_chart_model.h"
#include "testing/harness.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using theme::Palette;

const QUrl kChart(QStringLiteral("qrc:/qt/qml/Lumivore/controls/AreaChart.qml"));

// The test below checks that tips_id becomes the front layer's objectName, and that an empty
// tips_id or zero hover_slots leaves tracking off.
ChartPlan demo_plan(QString tips_id, int hover_slots) {
  ChartPlan plan;
  plan.area_id = "demo-curve";
  plan.tips_id = std::move(tips_id);
  plan.height = 100;
  plan.slots = 5;
  plan.hover_slots = hover_slots;
  plan.high = 10;
  plan.series.push_back({{1, 4, 9, 3, 5}, Tint::of(&Palette::data_primary), CurveStyle::Linear,
                         Tint::of(&Palette::data_primary_fill)});
  plan.back.push_back(Layer::hrule(1, Tint::of(&Palette::axis)));
  plan.front.push_back(Layer::label(LayerKind::LabelLeft, "10", Tint::of(&Palette::text_muted), {0, 0}, {2, 3}));
  return plan;
}

// The lambda keeps a reference to asked, so the counter must outlive the model that holds the
// source. Each call returns the title "slot N", one row valued N * 10 and one marker at
// mid-height.
TipSource counting_tips(int& asked) {
  return [&asked](int slot) -> std::optional<ChartTip> {
    ++asked;
    return ChartTip{QStringLiteral("slot %1").arg(slot),
                    {{Tint::of(&Palette::data_primary), "tokens", QString::number(slot * 10)}},
                    {{0.5, Tint::of(&Palette::data_primary)}}};
  };
}

struct Loaded {
  std::unique_ptr<QQuickView> view;
  LayersItem* front = nullptr;
  LayersItem* back = nullptr;
  AreaChartItem* area = nullptr;
};

// The chart fills a 208 x 100 window at (4, 0), so its plot is 200 wide.
Loaded load(AreaChartModel& model) {
  Loaded out;
  auto view = testing::load_view(kChart, {{"chart", QVariant::fromValue(&model)}}, QSize(208, 100));
  EXPECT_TRUE(view.has_value()) << (view ? "" : view.error().to_string());
  if (!view) return out;
  out.view = std::move(*view);
  QQuickItem* root = out.view->rootObject();
  root->setX(4);
  root->setWidth(200);
  for (QQuickItem* child : root->childItems()) {
    // LayersItems are told apart by which of the model's layer sets they show.
    if (auto* layers = qobject_cast<LayersItem*>(child)) (layers->layers() == model.front() ? out.front : out.back) = layers;
    if (auto* area = qobject_cast<AreaChartItem*>(child)) out.area = area;
  }
  (void)testing::grab(*out.view);
  return out;
}

TEST(LayersItem, HoverPicksTheSlotAndRepaintsOnlyTheFront) {
  // The guard collects every Qt message, and the test ends by requiring that none were logged.
  testing::MessageGuard guard;
  int asked = 0;
  AreaChartModel model;
  model.set_plan(demo_plan("demo-tips", 5), counting_tips(asked));
  Loaded chart = load(model);
  ASSERT_TRUE(chart.front && chart.back && chart.area);
  EXPECT_EQ(chart.front->objectName(), "demo-tips");
  EXPECT_EQ(chart.view->rootObject()->objectName(), "demo-curve");
  EXPECT_TRUE(chart.front->tracking());
  // Start with the pointer beside the plot, wherever the window put it.
  testing::move_to(*chart.view, QPointF(1, 50));
  (void)testing::grab(*chart.view);
  // The counters are reset after the initial move, so they count only the hover being tested.
  asked = 0;
  const int back_paints = chart.back->paint_count();
  const int area_paints = chart.area->paint_count();
  const int front_paints = chart.front->paint_count();

  std::vector<int> seen;
  // Each tipChanged records the current slot, which proves a single emission per slot change.
  QObject::connect(chart.front, &LayersItem::tipChanged, [&] { seen.push_back(chart.front->hover_slot_index()); });
  // 104 in the window is 100 across the 200 px plot: slot 2 of 5.
  testing::move_to(*chart.view, QPointF(104, 50));
  (void)testing::grab(*chart.view);
  EXPECT_EQ(chart.front->hover_slot_index(), 2);
  EXPECT_EQ(chart.front->tip_title(), "slot 2");
  EXPECT_EQ(asked, 1);
  EXPECT_DOUBLE_EQ(chart.front->tip_x(), chart.front->plot_margin() + 100);
  EXPECT_EQ(chart.front->tip_rows()->rowCount(), 1);
  // Only the front layers repaint for a hover; the back layers and the area keep their counts.
  EXPECT_EQ(chart.front->paint_count(), front_paints + 1);
  EXPECT_EQ(chart.back->paint_count(), back_paints);
  EXPECT_EQ(chart.area->paint_count(), area_paints);
  // The tooltip is looked up by the tips_id with "-tooltip" appended, on the view's content item.
  QQuickItem* tooltip = testing::find_item(chart.view->contentItem(), "demo-tips-tooltip");
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->isVisible());

  // Within the same slot: no new question, no repaint.
  testing::move_to(*chart.view, QPointF(106, 52));
  (void)testing::grab(*chart.view);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen, (std::vector<int>{2}));
  EXPECT_EQ(chart.front->paint_count(), front_paints + 1);

  testing::move_to(*chart.view, QPointF(2, 50));  // outside the plot
  (void)testing::grab(*chart.view);
  EXPECT_EQ(chart.front->hover_slot_index(), -1);
  EXPECT_FALSE(tooltip->isVisible());
  // Clearing the slot repaints the front once, to remove the marker dots.
  EXPECT_EQ(chart.front->paint_count(), front_paints + 2);
  testing::move_to(*chart.view, QPointF(0, 50));
  (void)testing::grab(*chart.view);
  // A second move outside keeps the slot at -1, so show_slot returns early and nothing repaints.
  EXPECT_EQ(chart.front->paint_count(), front_paints + 2);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

TEST(LayersItem, NoTrackingWithoutANameOrSlots) {
  testing::MessageGuard guard;
  struct Case {
    QString tips_id;
    int slots;
  };
  // Each case removes one of tracking()'s conditions: the name or the slots.
  for (const Case& c : {Case{"", 5}, Case{"demo-tips", 0}}) {
    int asked = 0;
    AreaChartModel model;
    model.set_plan(demo_plan(c.tips_id, c.slots), counting_tips(asked));
    Loaded chart = load(model);
    ASSERT_TRUE(chart.front);
    EXPECT_FALSE(chart.front->tracking());
    const int paints = chart.front->paint_count();
    testing::move_to(*chart.view, QPointF(104, 50));
    (void)testing::grab(*chart.view);
    EXPECT_EQ(chart.front->hover_slot_index(), -1);
    EXPECT_EQ(asked, 0);
    // Without tracking the tip source is never asked and hover causes no repaint.
    EXPECT_EQ(chart.front->paint_count(), paints);
  }
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

TEST(LayersItem, PaletteSwitchRepaintsEveryLayer) {
  int asked = 0;
  AreaChartModel model;
  model.set_plan(demo_plan("demo-tips", 5), counting_tips(asked));
  Loaded chart = load(model);
  ASSERT_TRUE(chart.front && chart.back && chart.area);
  const int back = chart.back->paint_count(), area = chart.area->paint_count();
  // Emitting the palette signal directly stands for a theme switch; every painted item must then
  // repaint once.
  Q_EMIT theme::Theme::instance().paletteChanged();
  (void)testing::grab(*chart.view);
  EXPECT_EQ(chart.back->paint_count(), back + 1);
  EXPECT_EQ(chart.area->paint_count(), area + 1);
}

}  // namespace
}  // namespace lumivore::controls
