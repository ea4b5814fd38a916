/*
 * Paints an AreaChartModel's series as antialiased strokes over optional gradient fills, clipped
 * near the plot. Its paths are cached: a new chart, a new margin, a size change or the model's
 * `changed` signal only mark them dirty and request an update, and the next paint rebuilds them
 * once while later paints reuse them. paint_count and shape_builds count paints and rebuilds so
 * tests can tell a repaint from a rebuild.
 */
#include "controls/area_chart_item.h"

#include <QLinearGradient>
#include <QPainter>

#include "controls/area_geometry.h"

namespace lumivore::controls {

AreaChartItem::AreaChartItem(QQuickItem* parent) : ThemedItem(parent) {}

void AreaChartItem::set_chart(AreaChartModel* chart) {
  if (chart_ == chart) return;
  // Dropping the old model's connection keeps its later changes from dirtying this item.
  if (chart_) disconnect(chart_, nullptr, this, nullptr);
  chart_ = chart;
  if (chart_) connect(chart_, &AreaChartModel::changed, this, &AreaChartItem::invalidate);
  invalidate();
  Q_EMIT chartChanged();
}

void AreaChartItem::set_plot_margin(qreal margin) {
  if (margin_ == margin) return;
  margin_ = margin;
  invalidate();
  Q_EMIT plotMarginChanged();
}

QRectF AreaChartItem::plot_rect() const {
  // Sizes clamp at zero when twice the margin exceeds the item, giving an empty plot instead of a
  // negative one.
  return QRectF(margin_, margin_, std::max<qreal>(width() - 2 * margin_, 0),
                std::max<qreal>(height() - 2 * margin_, 0));
}

void AreaChartItem::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
  ThemedItem::geometryChange(new_geometry, old_geometry);
  // A move alone keeps the shapes, since they are built from the plot rectangle, which depends
  // only on size and margin.
  if (new_geometry.size() != old_geometry.size()) invalidate();
}

void AreaChartItem::invalidate() {
  dirty_ = true;
  update();
}

void AreaChartItem::build_shapes() {
  // The flag is cleared first, so a missing chart leaves an empty cache that is not rebuilt on
  // every paint.
  dirty_ = false;
  ++builds_;
  shapes_.clear();
  if (!chart_) return;
  const ChartPlan& plan = chart_->plan();
  const QRectF plot = plot_rect();
  shapes_.reserve(plan.series.size());
  for (const AreaSeries& series : plan.series) {
    const auto points = series_points(series.values, plan.slots, plan.low, plan.high, plot);
    Shape shape;
    // A single point gives an empty stroke; the fill is still built from it.
    shape.stroke = points.size() >= 2 ? stroke_path(points, series.style) : QPainterPath();
    if (series.fill) shape.fill = fill_path(points, series.style, plot.bottom());
    shapes_.push_back(std::move(shape));
  }
}

void AreaChartItem::paint(QPainter* painter) {
  ++paints_;
  if (dirty_) build_shapes();
  if (!chart_) return;
  const ChartPlan& plan = chart_->plan();
  const theme::Palette& colors = palette();
  const QRectF plot = plot_rect();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipRect(plot.adjusted(-4, -4, 4, 4));
  // Bounded by both sizes, so the loop stops at the shorter one if the plan and the cache differ
  // in series count.
  for (std::size_t i = 0; i < shapes_.size() && i < plan.series.size(); ++i) {
    const AreaSeries& series = plan.series[i];
    if (series.fill && !shapes_[i].fill.isEmpty()) {
      const QColor top = series.fill->resolve(colors);
      QColor bottom = top;
      // The bottom stop is the same colour fully transparent, so the fill fades from plot top to
      // plot bottom.
      bottom.setAlphaF(0);
      QLinearGradient gradient(0, plot.top(), 0, plot.bottom());
      gradient.setColorAt(0, top);
      gradient.setColorAt(1, bottom);
      painter->fillPath(shapes_[i].fill, gradient);
    }
    QPen pen(series.stroke.resolve(colors), 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter->strokePath(shapes_[i].stroke, pen);
  }
}

}  // namespace lumivore::controls
