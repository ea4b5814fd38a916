// Painting of plot layers and of halo labels, shared by the layers item and
// every other painted chart that writes labels.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <span>
#include <vector>

#include "controls/plot_layer.h"
#include "theme/palette.h"

namespace lumivore::controls {

// A label in painter coordinates: x and y are the top-left of its line box
// before alignment.
struct PaintLabel {
  QString text;
  QPointF at;
  QColor color;
  int font_size = 11;
  int weight = 500;
  LayerKind align = LayerKind::LabelLeft;
};

// A label shaped once in the number font on a line 1.3 x its size high,
// placed by its alignment: ready to paint again and again.
struct ShapedLabel {
  std::unique_ptr<QTextLayout> layout;
  QPointF at;  // the top-left of its line box
};
std::vector<ShapedLabel> shape_labels(std::span<const PaintLabel> labels);

// Each label eight times in the halo colour around its place and then in
// its own colour, so it stays readable over lines and areas.
void paint_shaped_labels(QPainter& painter, std::span<const ShapedLabel> labels, const QColor& halo);
void paint_labels(QPainter& painter, std::span<const PaintLabel> labels, const QColor& halo);

// The label layers placed over `plot`.
std::vector<PaintLabel> place_labels(std::span<const Layer> layers, const QRectF& plot, const theme::Palette& palette);
// Every layer but the labels, in order over `plot` (fractions are of its
// size); `background` rings the dots.
void paint_shapes(QPainter& painter, std::span<const Layer> layers, const QRectF& plot, const QColor& background,
                  const theme::Palette& palette);
// The shapes, then the labels with `background` as their halo.
void paint_layers(QPainter& painter, std::span<const Layer> layers, const QRectF& plot, const QColor& background,
                  const theme::Palette& palette);

// A dot of radius r around `centre` with a 1.5 px ring in `ring`.
void paint_dot(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, const QColor& ring);

}  // namespace lumivore::controls
