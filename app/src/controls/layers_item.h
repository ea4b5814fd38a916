// The painted layers of a chart, under or over its areas. Labels are drawn
// last with a halo in the background colour. With an objectName, a tip
// source and at least one slot it tracks the pointer over evenly spaced
// slots and offers the host's tooltip content for the slot under it; the
// tooltip itself is drawn by QML on the window's overlay.
#pragma once

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "controls/chart_tip_rows.h"
#include "controls/layer_paint.h"
#include "controls/plot_layers.h"
#include "controls/pointer_tracker.h"
#include "controls/themed_item.h"

namespace lumivore::controls {

// The base is spelled in full so the QML type registrar can resolve it.
class LayersItem : public lumivore::controls::ThemedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::controls::PlotLayers* layers READ layers WRITE set_layers NOTIFY layersChanged)
  Q_PROPERTY(QColor background READ background WRITE set_background NOTIFY backgroundChanged)
  // The plot sits this far inside the item on every side, so halos, the
  // baseline rule and markers are not clipped.
  Q_PROPERTY(qreal plotMargin READ plot_margin WRITE set_plot_margin NOTIFY plotMarginChanged)
  Q_PROPERTY(int hoverSlot READ hover_slot_index NOTIFY tipChanged)
  // The hovered slot's x in the item's coordinates.
  Q_PROPERTY(qreal tipX READ tip_x NOTIFY tipChanged)
  Q_PROPERTY(QString tipTitle READ tip_title NOTIFY tipChanged)
  Q_PROPERTY(lumivore::controls::ChartTipRows* tipRows READ tip_rows CONSTANT)

 public:
  explicit LayersItem(QQuickItem* parent = nullptr);

  PlotLayers* layers() const { return layers_; }
  void set_layers(PlotLayers* layers);
  QColor background() const { return background_; }
  void set_background(const QColor& color);
  qreal plot_margin() const { return margin_; }
  void set_plot_margin(qreal margin);
  int hover_slot_index() const { return slot_; }
  qreal tip_x() const;
  QString tip_title() const { return tip_ ? tip_->title : QString(); }
  ChartTipRows* tip_rows() { return &rows_; }

  QRectF plot_rect() const;
  // Whether the pointer is tracked: an objectName, a tip source, slots.
  bool tracking() const;
  // How often the item painted, for the benchmark and the tests.
  int paint_count() const { return paints_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void layersChanged();
  void backgroundChanged();
  void plotMarginChanged();
  void tipChanged();

 protected:
  void componentComplete() override;
  void theme_changed() override { labels_.reset(); }
  void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;

 private:
  void refresh_tracking();
  void pointer_at(QPointF local, bool inside);
  void show_slot(int slot);

  QPointer<PlotLayers> layers_;
  QColor background_ = Qt::transparent;
  qreal margin_ = 0;
  PointerTracker tracker_;
  int slot_ = -1;
  std::optional<ChartTip> tip_;
  ChartTipRows rows_;
  int paints_ = 0;
  // The labels shaped for the current layers, size and palette: a pointer
  // move repaints the front without shaping its labels again.
  std::optional<std::vector<ShapedLabel>> labels_;
};

}  // namespace lumivore::controls
