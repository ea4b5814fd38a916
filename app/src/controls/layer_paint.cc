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

constexpr std::array<QPointF, 8> kHaloOffsets = {QPointF(-1.5, 0),    QPointF(1.5, 0),    QPointF(0, -1.5),
                                                 QPointF(0, 1.5),     QPointF(-1.1, -1.1), QPointF(1.1, -1.1),
                                                 QPointF(-1.1, 1.1),  QPointF(1.1, 1.1)};

QPen rule_pen(const QColor& color, bool dashed) {
  QPen pen(color, 1);
  pen.setCapStyle(Qt::FlatCap);
  if (dashed) pen.setDashPattern({4, 3});
  return pen;
}

}  // namespace

void paint_labels(QPainter& painter, std::span<const PaintLabel> labels, const QColor& halo) {
  for (const PaintLabel& label : labels) {
    const auto layout = ui::shape_label_line(label.text, style::number_font(label.font_size, label.weight), label.color);
    if (layout->lineCount() == 0) continue;
    QTextLine line = layout->lineAt(0);
    // Centre the shaped line in a box 1.3 x the size high.
    const qreal box = 1.3 * label.font_size;
    line.setPosition(QPointF(0, (box - line.height()) / 2));
    const QPointF at(label_left(label.align, label.at.x(), line.naturalTextWidth()), label.at.y());
    QTextCharFormat halo_format;
    halo_format.setForeground(halo);
    const QList<QTextLayout::FormatRange> halo_range{
        QTextLayout::FormatRange{0, static_cast<int>(label.text.size()), halo_format}};
    for (const QPointF& offset : kHaloOffsets) layout->draw(&painter, at + offset, halo_range);
    layout->draw(&painter, at);
  }
}

void paint_dot(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, const QColor& ring) {
  if (radius <= 0) {
    // Qt skips a circle of no size; its 1.5 px ring alone covers 0.75 px.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(centre, 0.75, 0.75);
    return;
  }
  painter.setPen(QPen(ring, 1.5));
  painter.setBrush(fill);
  painter.drawEllipse(centre, radius, radius);
}

void paint_layers(QPainter& painter, std::span<const Layer> layers, const QRectF& plot, const QColor& background,
                  const theme::Palette& palette) {
  const QPointF origin = plot.topLeft();
  const qreal w = plot.width();
  const qreal h = plot.height();
  std::vector<PaintLabel> labels;
  for (const Layer& layer : layers) {
    const QColor color = layer.color.resolve(palette);
    switch (layer.kind) {
      case LayerKind::HRule: {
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
        const qreal x = w * layer.at.x();
        if (x < w - 0.5) painter.fillRect(QRectF(origin.x() + x, origin.y(), w - x, h), color);
        break;
      }
      case LayerKind::Polyline: {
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
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        break;
      }
      case LayerKind::Dot:
        paint_dot(painter, QPointF(origin.x() + w * layer.at.x(), origin.y() + h * layer.at.y()), layer.radius,
                  color, background);
        break;
      case LayerKind::LabelLeft:
      case LayerKind::LabelCentre:
      case LayerKind::LabelRight:
        labels.push_back({layer.text,
                          QPointF(origin.x() + w * layer.at.x(), origin.y() + h * layer.at.y()) + layer.offset, color,
                          layer.font_size, layer.weight, layer.kind});
        break;
    }
  }
  paint_labels(painter, labels, background);
}

}  // namespace lumivore::controls
