// Painting of plot layers and of halo labels, shared by the layers item and
// every other painted chart that writes labels.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <span>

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

// Each label in the number font on a line 1.3 x its size high, painted
// eight times in the halo colour around its place and then in its own
// colour, so it stays readable over lines and areas.
void paint_labels(QPainter& painter, std::span<const PaintLabel> labels, const QColor& halo);

// The layers in order over `plot` (fractions are of its size), labels last;
// `background` rings the dots and halos the labels.
void paint_layers(QPainter& painter, std::span<const Layer> layers, const QRectF& plot, const QColor& background,
                  const theme::Palette& palette);

// A dot of radius r around `centre` with a 1.5 px ring in `ring`.
void paint_dot(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, const QColor& ring);

}  // namespace lumivore::controls
