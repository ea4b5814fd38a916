/*
 * Maps a series of values to points in a plot rectangle, then builds the stroke path and the
 * closed fill path from those points. The points from series_points feed both path builders.
 * fill_path starts from stroke_path's output, so the top edge of the fill matches the drawn line
 * exactly.
 */
#include "controls/area_geometry.h"

#include <algorithm>

namespace lumivore::controls {

std::vector<QPointF> series_points(std::span<const double> values, int slots, double low, double high,
                                   const QRectF& plot) {
  std::vector<QPointF> points;
  points.reserve(values.size());
  const double span = high - low;
  // With one slot or fewer, last is 1, so the single point sits at the left edge rather than
  // dividing by zero. For example, 5 slots give last = 4, which puts point 2 at half the width.
  const double last = std::max(slots - 1, 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A flat range (high == low) puts every point on the bottom edge. Values outside the range
    // land outside the plot: 30 in 20..25 gives rise 2, so y = 50 - 50 * 2 = -50.
    const double rise = span != 0 ? (values[i] - low) / span : 0;
    points.emplace_back(plot.left() + plot.width() * (static_cast<double>(i) / last),
                        plot.bottom() - plot.height() * rise);
  }
  return points;
}

QPainterPath stroke_path(std::span<const QPointF> points, CurveStyle style) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (style == CurveStyle::Step) path.lineTo(points[i].x(), points[i - 1].y());
    path.lineTo(points[i]);
  }
  return path;
}

QPainterPath fill_path(std::span<const QPointF> points, CurveStyle style, qreal baseline) {
  QPainterPath path = stroke_path(points, style);
  // One point or none cannot enclose an area, so the stroke is dropped and an empty path is
  // returned.
  if (points.size() < 2) return QPainterPath();
  path.lineTo(points.back().x(), baseline);
  path.lineTo(points.front().x(), baseline);
  path.closeSubpath();
  return path;
}

}  // namespace lumivore::controls
