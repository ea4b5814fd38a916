// The areas of a chart: one stroke per series, straight or stepped, over a
// gradient from the fill colour at the top of the plot to nothing at the
// baseline. No axes of its own: the layers items around it draw them. The
// paths are rebuilt only when the data or the size change.
#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "controls/area_chart_model.h"
#include "controls/themed_item.h"

namespace lumivore::controls {

class AreaChartItem : public lumivore::controls::ThemedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::controls::AreaChartModel* chart READ chart WRITE set_chart NOTIFY chartChanged)
  // The plot sits this far inside the item; drawing is clipped to the plot
  // widened by 4 px, so lay the item out with at least that margin.
  Q_PROPERTY(qreal plotMargin READ plot_margin WRITE set_plot_margin NOTIFY plotMarginChanged)

 public:
  explicit AreaChartItem(QQuickItem* parent = nullptr);

  AreaChartModel* chart() const { return chart_; }
  void set_chart(AreaChartModel* chart);
  qreal plot_margin() const { return margin_; }
  void set_plot_margin(qreal margin);

  QRectF plot_rect() const;
  int paint_count() const { return paints_; }
  int shape_builds() const { return builds_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void chartChanged();
  void plotMarginChanged();

 protected:
  void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;

 private:
  struct Shape {
    QPainterPath stroke;
    QPainterPath fill;
  };
  void invalidate();
  void build_shapes();

  QPointer<AreaChartModel> chart_;
  qreal margin_ = 4;
  std::vector<Shape> shapes_;
  bool dirty_ = true;
  int paints_ = 0;
  int builds_ = 0;
};

}  // namespace lumivore::controls
