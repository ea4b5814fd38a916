/*
 * Turns a series into running totals scaled so the last total reaches near the top, then paints a
 * translucent area under a stroked line through those points. SparklineItem repaints on any
 * property change and passes its values and count through on each paint.
 */
#include "controls/sparkline.h"

#include <QPainterPath>

#include <algorithm>

namespace lumivore::controls {

std::vector<QPointF> sparkline_points(std::span<const double> values, std::size_t n, const QRectF& bounds) {
  const std::size_t m = std::min(values.size(), n);
  std::vector<QPointF> points;
  // One point makes no line, so fewer than two values give no points and painting stops.
  if (m < 2) return points;
  std::vector<double> totals(m);
  double running = 0;
  for (std::size_t i = 0; i < m; ++i) totals[i] = running += values[i];
  // The last running total sets the scale; the floor of 1 keeps an all-zero day from dividing by
  // zero and draws it flat at the bottom.
  const double max = std::max(totals.back(), 1.0);
  const qreal w = bounds.width(), h = bounds.height();
  points.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    // The divisor 287 is fixed, so a partial day ends short of the right edge: on 287 px from x
    // 10, point 2 sits at 12. A 1.5 px margin at the top and the bottom keeps the line uncut.
    points.emplace_back(bounds.left() + w * static_cast<double>(i) / 287,
                        bounds.top() + (h - 1.5 - (h - 3) * totals[i] / max));
  }
  return points;
}

void cumulative_sparkline_paint(QPainter& painter, const QRectF& bounds, std::span<const double> values,
                                std::size_t n, const QColor& color) {
  const auto points = sparkline_points(values, n, bounds);
  if (points.empty()) return;
  QPainterPath line;
  line.moveTo(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) line.lineTo(points[i]);
  QPainterPath area = line;
  area.lineTo(points.back().x(), bounds.bottom());
  area.lineTo(points.front().x(), bounds.bottom());
  area.closeSubpath();
  QColor fill = color;
  fill.setAlphaF(fill.alphaF() * 0.12f);
  painter.fillPath(area, fill);
  QPen pen(color, 1.5);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.strokePath(line, pen);
}

SparklineItem::SparklineItem(QQuickItem* parent) : ThemedItem(parent) {
  connect(this, &SparklineItem::contentChanged, this, [this] { update(); });
}

void SparklineItem::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  const std::vector<double> values(values_.begin(), values_.end());
  cumulative_sparkline_paint(*painter, QRectF(0, 0, width(), height()), values,
                             static_cast<std::size_t>(std::max(count_, 0)), color_);
}

}  // namespace lumivore::controls
