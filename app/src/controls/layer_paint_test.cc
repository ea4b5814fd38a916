/*
 * Tests of the plot layer geometry helpers and of painting. They check half-pixel rule lines,
 * hover slots and axis label placement. They also count pixels that paint_layers leaves on
 * transparent images for edge cases, a dot of radius zero and label halos.
 */
#include "controls/layer_paint.h"

#include <gtest/gtest.h>

#include <QImage>

#include "controls/plot_layer.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using theme::Palette;

TEST(PlotLayer, RuleLinesOnHalfPixels) {
  EXPECT_DOUBLE_EQ(rule_line(100, 0), 0.5);
  EXPECT_DOUBLE_EQ(rule_line(100, 1), 100.5);  // half a pixel below the bottom
  // 0.333 of 100 is 33.3, placed at pixel 33 plus a half.
  EXPECT_DOUBLE_EQ(rule_line(100, 0.333), 33.5);
}

TEST(PlotLayer, HoverSlots) {
  struct Case {
    qreal x, width;
    int slots;
    std::optional<int> slot;
  };
  // Five slots over width 100 sit at 0, 25, 50, 75 and 100, so x 12 picks slot 0 and x 13 slot 1.
  // x outside the width clamps to the ends, a zero width gives the last slot, and zero slots give
  // none.
  const Case cases[] = {
      {0, 100, 5, 0},    {12, 100, 5, 0},   {13, 100, 5, 1},     {100, 100, 5, 4},
      {-30, 100, 5, 0},  {250, 100, 5, 4},  {50, 0, 5, 4},       {70, 100, 1, 0},
      {70, 100, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(hover_slot(c.x, c.width, c.slots), c.slot) << c.x << " " << c.slots;
  EXPECT_DOUBLE_EQ(slot_x(2, 100, 5), 50);
  EXPECT_DOUBLE_EQ(slot_x(0, 100, 1), 0);
}

TEST(PlotLayer, AxisLabelPlacement) {
  const AxisTick y_ticks[] = {{0.05, "top"}, {0.5, "mid"}};
  const auto y = y_axis_labels(y_ticks, Tint::of(&Palette::text_muted));
  // The near-top tick's label is pushed 3 px down, the middle one 16 px up, both 2 px right.
  EXPECT_EQ(y[0].offset, QPointF(2, 3));
  EXPECT_EQ(y[1].offset, QPointF(2, -16));
  EXPECT_EQ(y[1].kind, LayerKind::LabelLeft);
  const AxisTick x_ticks[] = {{0, "a"}, {0.5, "b"}, {1, "c"}};
  // The first x label is left-aligned, the last right-aligned and the others centred, each 2 px
  // below its point.
  const auto x = x_axis_labels(x_ticks);
  EXPECT_EQ(x[0].kind, LayerKind::LabelLeft);
  EXPECT_EQ(x[1].kind, LayerKind::LabelCentre);
  EXPECT_EQ(x[2].kind, LayerKind::LabelRight);
  EXPECT_EQ(x[1].offset, QPointF(0, 2));
  EXPECT_DOUBLE_EQ(label_left(LayerKind::LabelCentre, 50, 20), 40);
  EXPECT_DOUBLE_EQ(label_left(LayerKind::LabelRight, 50, 20), 30);
}

// Counts pixels with any alpha after painting on a transparent image, with white as the
// background.
int painted_pixels(const std::vector<Layer>& layers, QSize size = QSize(100, 50)) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    paint_layers(painter, layers, QRectF(QPointF(0, 0), QSizeF(size)), QColor(Qt::white),
                 theme::Theme::instance().palette());
  }
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  }
  return count;
}

TEST(PaintLayers, EdgeCases) {
  const Tint ink = Tint::of(&Palette::ink);
  EXPECT_EQ(painted_pixels({Layer::shade(0.996, ink)}), 0);  // within half a pixel of the edge
  // A shade from 0.9 covers x 90 to 100: 10 columns × 50 rows = 500.
  EXPECT_EQ(painted_pixels({Layer::shade(0.9, ink)}), 10 * 50);
  EXPECT_EQ(painted_pixels({Layer::polyline({{0.5, 0.5}}, ink)}), 0);
  EXPECT_GT(painted_pixels({Layer::polyline({{0, 0.5}, {1, 0.5}}, ink)}), 0);
  // Without antialiasing, a 1 px line at y 0.5 fills exactly the top row of 100 pixels.
  EXPECT_EQ(painted_pixels({Layer::hrule(0, ink)}), 100);  // one row at the top
  EXPECT_EQ(painted_pixels({Layer::hrule(1, ink)}), 0);    // below the bottom edge
}

TEST(PaintLayers, DotOfRadiusZeroIsOnlyItsRing) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // Antialiased, so the 0.75 px ring reaches the centre pixel.
    painter.setRenderHint(QPainter::Antialiasing);
    paint_layers(painter, std::vector<Layer>{Layer::dot({0.5, 0.5}, 0, Tint::of(&Palette::danger))},
                 QRectF(0, 0, 20, 20), QColor(0, 0, 255), theme::Theme::instance().palette());
  }
  const QColor centre = image.pixelColor(10, 10);
  EXPECT_GT(centre.alpha(), 0);
  // Only the blue ring is painted, so the centre holds none of the danger fill's red.
  EXPECT_EQ(centre.red(), 0);  // the ring's blue, none of the fill's red
}

TEST(PaintLayers, LabelsHaveAHalo) {
  QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
  // A red label with a green halo on black: both colours must appear somewhere.
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    const PaintLabel label{"12 万", QPointF(10, 5), QColor(255, 0, 0), 11, 500, LayerKind::LabelLeft};
    paint_labels(painter, std::span(&label, 1), QColor(0, 255, 0));
  }
  bool red = false, green = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red = red || (c.red() > 200 && c.green() < 60);
      green = green || (c.green() > 200 && c.red() < 60);
    }
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(green);
}

}  // namespace
}  // namespace lumivore::controls
