#include "controls/area_geometry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/area_chart_item.h"

namespace lumivore::controls {
namespace {

const QRectF kPlot(0, 0, 100, 50);

TEST(SeriesPoints, EvenSlotsInThePinnedRange) {
  const std::vector<double> values{0, 5, 10};
  const auto points = series_points(values, 5, 0, 10, kPlot);
  // Three points of five slots end halfway across.
  EXPECT_EQ(points, (std::vector<QPointF>{{0, 50}, {25, 25}, {50, 0}}));
  // A range that does not start at 0, and a value above it.
  const auto high = series_points(std::vector<double>{20, 30}, 2, 20, 25, kPlot);
  EXPECT_EQ(high, (std::vector<QPointF>{{0, 50}, {100, -50}}));
  // One slot divides by one, not by zero.
  EXPECT_EQ(series_points(std::vector<double>{5}, 1, 0, 10, kPlot), (std::vector<QPointF>{{0, 25}}));
}

TEST(StrokePath, LinearAndStep) {
  const std::vector<QPointF> points{{0, 50}, {50, 10}, {100, 30}};
  const QPainterPath linear = stroke_path(points, CurveStyle::Linear);
  ASSERT_EQ(linear.elementCount(), 3);
  EXPECT_EQ(QPointF(linear.elementAt(1)), QPointF(50, 10));
  const QPainterPath step = stroke_path(points, CurveStyle::Step);
  ASSERT_EQ(step.elementCount(), 5);
  EXPECT_EQ(QPointF(step.elementAt(1)), QPointF(50, 50));  // across first
  EXPECT_EQ(QPointF(step.elementAt(2)), QPointF(50, 10));  // then up
  EXPECT_EQ(QPointF(step.elementAt(3)), QPointF(100, 10));
  const QPainterPath fill = fill_path(points, CurveStyle::Linear, 50);
  EXPECT_EQ(QPointF(fill.elementAt(3)), QPointF(100, 50));
  EXPECT_EQ(QPointF(fill.elementAt(4)), QPointF(0, 50));
  EXPECT_TRUE(fill_path(std::vector<QPointF>{{0, 1}}, CurveStyle::Linear, 50).isEmpty());
}

// Paints the item into an image with room around it, to see what its clip
// lets through.
QImage paint_item(AreaChartItem& item, int room) {
  QImage image(static_cast<int>(item.width()) + 2 * room, static_cast<int>(item.height()) + 2 * room,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(room, room);
  item.paint(&painter);
  return image;
}

TEST(AreaChartItem, ValuesAboveTheRangeAreClippedAndShapesCached) {
  AreaChartModel model;
  ChartPlan plan;
  plan.low = 0;
  plan.high = 10;
  plan.slots = 2;
  plan.series.push_back({{0, 100}, Tint::of(&theme::Palette::data_primary), CurveStyle::Linear, std::nullopt});
  model.set_plan(plan);
  AreaChartItem item;
  item.setSize(QSizeF(108, 58));  // a 100 x 50 plot with its 4 px margin
  item.set_chart(&model);
  const QImage image = paint_item(item, 40);
  // The line runs far above the plot but stops 4 px above it.
  int topmost = image.height();
  for (int y = 0; y < image.height() && topmost == image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) {
        topmost = y;
        break;
      }
    }
  }
  EXPECT_EQ(topmost, 40);
  EXPECT_EQ(item.shape_builds(), 1);
  (void)paint_item(item, 40);
  EXPECT_EQ(item.shape_builds(), 1);  // nothing changed, nothing rebuilt
  item.setSize(QSizeF(208, 58));
  (void)paint_item(item, 40);
  EXPECT_EQ(item.shape_builds(), 2);
}

TEST(AreaChartItem, GradientFadesToTheBaseline) {
  AreaChartModel model;
  ChartPlan plan;
  plan.high = 10;
  plan.slots = 2;
  plan.series.push_back({{10, 10}, Tint::of(&theme::Palette::data_primary), CurveStyle::Linear,
                         Tint::of(&theme::Palette::data_primary)});
  model.set_plan(plan);
  AreaChartItem item;
  item.setSize(QSizeF(108, 108));
  item.set_chart(&model);
  const QImage image = paint_item(item, 0);
  const int near_top = qAlpha(image.pixel(54, 10));
  const int middle = qAlpha(image.pixel(54, 54));
  const int near_bottom = qAlpha(image.pixel(54, 100));
  EXPECT_GT(near_top, middle);
  EXPECT_GT(middle, near_bottom);
  EXPECT_LT(near_bottom, 20);
}

}  // namespace
}  // namespace lumivore::controls
