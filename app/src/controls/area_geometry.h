// Where an area chart's series lie in its plot: point i at x = i / (N - 1)
// of the width, value v at (v - low) / (high - low) of the height, joined
// straight or in steps, and closed down to the baseline for the fill.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <span>
#include <vector>

#include "controls/area_charts.h"

namespace lumivore::controls {

std::vector<QPointF> series_points(std::span<const double> values, int slots, double low, double high,
                                   const QRectF& plot);
// The stroke: straight segments, or a step from each point across to the
// next one's x and then up or down to its value.
QPainterPath stroke_path(std::span<const QPointF> points, CurveStyle style);
// The stroke closed down to the plot's bottom edge.
QPainterPath fill_path(std::span<const QPointF> points, CurveStyle style, qreal baseline);

}  // namespace lumivore::controls
