/*
 * Paints plot layers onto a QPainter. paint_shapes draws rules, shades, polylines and dots in
 * layer order, at fractions of the plot rectangle. Labels are then placed from the label layers,
 * shaped once into QTextLayouts and drawn with a halo. shape_labels and paint_shaped_labels are
 * split so shaped labels can be painted repeatedly without shaping again; paint_layers runs the
 * whole sequence. Each layer's Tint is resolved against the palette at paint time, and the
 * background colour both rings dots and haloes labels.
 */
#include "controls/layer_paint.h"

#include <QPainterPath>
#include <QPen>
#include <QTextLayout>

#include <array>
#include <vector>

#include "format/label_line.h"
#include "style/fonts.h"

namespace lumivore::controls {
namespace {

// Four offsets along the axes at 1.5 px and four diagonals at 1.1 px, which is about the same
// distance (1.1 × √2 ≈ 1.56).
constexpr std::array<QPointF, 8> kHaloOffsets = {QPointF(-1.5, 0),    QPointF(1.5, 0),    QPointF(0, -1.5),
                                                 QPointF(0, 1.5),     QPointF(-1.1, -1.1), QPointF(1.1, -1.1),
                                                 QPointF(-1.1, 1.1),  QPointF(1.1, 1.1)};

// One pixel wide with flat caps, so a rule ends exactly at its endpoints; dashed rules are 4 on, 3
// off.
QPen rule_pen(const QColor& color, bool dashed) {
  QPen pen(color, 1);
  pen.setCapStyle(Qt::FlatCap);
  if (dashed) pen.setDashPattern({4, 3});
  return pen;
}

}  // namespace

// A label whose layout yields no line is skipped, so the result can be shorter than the input.
std::vector<ShapedLabel> shape_labels(std::span<const PaintLabel> labels) {
  std::vector<ShapedLabel> out;
  out.reserve(labels.size());
  for (const PaintLabel& label : labels) {
    auto layout = ui::shape_label_line(label.text, style::number_font(label.font_size, label.weight), label.color);
    if (layout->lineCount() == 0) continue;
    QTextLine line = layout->lineAt(0);
    // Centre the shaped line in a box 1.3 x the size high.
    const qreal box = 1.3 * label.font_size;
    line.setPosition(QPointF(0, (box - line.height()) / 2));
    // label_left moves the left edge by the natural width: centre-aligned at 50 with width 20
    // starts at 40, right-aligned at 30.
    const QPointF at(label_left(label.align, label.at.x(), line.naturalTextWidth()), label.at.y());
    out.push_back({std::move(layout), at});
  }
  return out;
}

void paint_shaped_labels(QPainter& painter, std::span<const ShapedLabel> labels, const QColor& halo) {
  QTextCharFormat halo_format;
  halo_format.setForeground(halo);
  for (const ShapedLabel& label : labels) {
    const QList<QTextLayout::FormatRange> halo_range{
        QTextLayout::FormatRange{0, static_cast<int>(label.layout->text().size()), halo_format}};
    // The halo copies go down first so the label in its own colour lies on top of them.
    for (const QPointF& offset : kHaloOffsets) label.layout->draw(&painter, label.at + offset, halo_range);
    label.layout->draw(&painter, label.at);
  }
}

void paint_labels(QPainter& painter, std::span<const PaintLabel> labels, const QColor& halo) {
  // This shapes the labels on every call; callers that repaint often can keep the result of
  // shape_labels instead.
  paint_shaped_labels(painter, shape_labels(labels), halo);
}

void paint_dot(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, const QColor& ring) {
  if (radius <= 0) {
    // Qt skips a circle of no size; its 1.5 px ring alone covers 0.75 px.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(centre, 0.75, 0.75);
    return;
  }
  // The 1.5 px pen is centred on the circle's edge, so the ring reaches 0.75 px outside the
  // radius.
  painter.setPen(QPen(ring, 1.5));
  painter.setBrush(fill);
  painter.drawEllipse(centre, radius, radius);
}

std::vector<PaintLabel> place_labels(std::span<const Layer> layers, const QRectF& plot, const theme::Palette& palette) {
  std::vector<PaintLabel> labels;
  for (const Layer& layer : layers) {
    if (!layer.is_label()) continue;
    // The position is a fraction of the plot plus an offset in pixels: with a plot left of 10,
    // width 200, at.x 0.5 and offset x 2, x is 112.
    labels.push_back({layer.text,
                      QPointF(plot.left() + plot.width() * layer.at.x(), plot.top() + plot.height() * layer.at.y()) +
                          layer.offset,
                      layer.color.resolve(palette), layer.font_size, layer.weight, layer.kind});
  }
  return labels;
}

void paint_shapes(QPainter& painter, std::span<const Layer> layers, const QRectF& plot, const QColor& background,
                  const theme::Palette& palette) {
  const QPointF origin = plot.topLeft();
  const qreal w = plot.width();
  const qreal h = plot.height();
  for (const Layer& layer : layers) {
    if (layer.is_label()) continue;
    // Resolved on every paint, so a palette change shows at the next paint.
    const QColor color = layer.color.resolve(palette);
    switch (layer.kind) {
      case LayerKind::HRule: {
        // rule_line puts the line on a half pixel: height 100 and fraction 0 give 0.5, one full
        // row; fraction 1 gives 100.5, below the plot.
        const qreal y = origin.y() + rule_line(h, layer.at.y());
        painter.setPen(rule_pen(color, layer.dashed));
        painter.drawLine(QPointF(origin.x(), y), QPointF(origin.x() + w, y));
        break;
      }
      case LayerKind::VRule: {
        const qreal x = origin.x() + rule_line(w, layer.at.x());
        painter.setPen(rule_pen(color, layer.dashed));
        painter.drawLine(QPointF(x, origin.y()), QPointF(x, origin.y() + h));
        break;
      }
      case LayerKind::Shade: {
        // Shades from x to the right edge, skipped when less than half a pixel would remain: width
        // 100 at 0.996 gives 99.6, which is not under 99.5.
        const qreal x = w * layer.at.x();
        if (x < w - 0.5) painter.fillRect(QRectF(origin.x() + x, origin.y(), w - x, h), color);
        break;
      }
      case LayerKind::Polyline: {
        // Fewer than two points draw nothing.
        if (layer.points.size() < 2) break;
        QPainterPath path;
        path.moveTo(origin.x() + w * layer.points[0].x(), origin.y() + h * layer.points[0].y());
        for (std::size_t i = 1; i < layer.points.size(); ++i) {
          path.lineTo(origin.x() + w * layer.points[i].x(), origin.y() + h * layer.points[i].y());
        }
        QPen pen(color, layer.stroke);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // No brush, so the path is stroked only, whatever brush an earlier dot left set.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        break;
      }
      case LayerKind::Dot:
        // The ring takes the background colour, the fill the layer's colour.
        paint_dot(painter, QPointF(origin.x() + w * layer.at.x(), origin.y() + h * layer.at.y()), layer.radius,
                  color, background);
        break;
      // Label kinds land here and are left to the label pass.
      default:
        break;
    }
  }
}

void paint_layers(QPainter& painter, std::span<const Layer> layers, const QRectF& plot, const QColor& background,
                  const theme::Palette& palette) {
  paint_shapes(painter, layers, plot, background, palette);
  // Labels come after the shapes so their halo, in the background colour, covers the lines beneath
  // them.
  paint_labels(painter, place_labels(layers, plot, palette), background);
}

}  // namespace lumivore::controls
