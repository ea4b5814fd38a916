/*
 * Paints a chart's layers under or over its areas and, while tracking is on, turns hover positions
 * into a slot index and shows tooltip content for that slot. Hover events pass through pointer_at,
 * which feeds the pointer tracker, maps the pointer's x to a slot, and hands the slot to
 * show_slot. show_slot asks the layers' tip source for content, fills rows_ and emits tipChanged.
 * paint draws the shapes and the labels, then a dot for each tip marker at tip_x. The shaped
 * labels are cached in labels_, which is dropped whenever the layers, background, margin, size or
 * theme change.
 */
#include "controls/layers_item.h"

#include <QHoverEvent>
#include <QPainter>

#include "controls/layer_paint.h"

namespace lumivore::controls {

LayersItem::LayersItem(QQuickItem* parent) : ThemedItem(parent) {
  // The objectName is one of tracking()'s conditions, so renaming the item can switch hover
  // handling on or off.
  connect(this, &QObject::objectNameChanged, this, &LayersItem::refresh_tracking);
}

void LayersItem::set_layers(PlotLayers* layers) {
  if (layers_ == layers) return;
  // Drops every connection from the old layers to this item, so its changed signal no longer
  // reaches a detached item.
  if (layers_) disconnect(layers_, nullptr, this, nullptr);
  layers_ = layers;
  labels_.reset();
  if (layers_) {
    connect(layers_, &PlotLayers::changed, this, [this] {
      labels_.reset();
      refresh_tracking();
      // New content for the same slot: ask the source again.
      if (slot_ >= 0) {
        const int slot = slot_;
        // show_slot returns early when the slot equals slot_, so slot_ is cleared first to make it
        // ask the tip source again.
        slot_ = -1;
        show_slot(slot);
      }
      update();
    });
  }
  refresh_tracking();
  update();
  Q_EMIT layersChanged();
}

void LayersItem::set_background(const QColor& color) {
  if (background_ == color) return;
  background_ = color;
  labels_.reset();
  update();
  Q_EMIT backgroundChanged();
}

void LayersItem::set_plot_margin(qreal margin) {
  if (margin_ == margin) return;
  margin_ = margin;
  labels_.reset();
  update();
  Q_EMIT plotMarginChanged();
}

QRectF LayersItem::plot_rect() const {
  // With a width of 208, a height of 100 and a margin of 4, the plot is (4, 4, 200, 92). A margin
  // larger than half the item clamps the plot's size to zero instead of making it negative.
  return QRectF(margin_, margin_, std::max<qreal>(width() - 2 * margin_, 0),
                std::max<qreal>(height() - 2 * margin_, 0));
}

qreal LayersItem::tip_x() const {
  if (slot_ < 0 || !layers_) return 0;
  // slot_x measures across the plot's width, so the margin moves the result into item coordinates.
  // In the tests, slot 2 of 5 across a 200 px plot gives margin + 100.
  return margin_ + slot_x(slot_, plot_rect().width(), layers_->slot_count());
}

bool LayersItem::tracking() const {
  return !objectName().isEmpty() && layers_ && layers_->tip_source() && layers_->slot_count() >= 1;
}

void LayersItem::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
  ThemedItem::geometryChange(new_geometry, old_geometry);
  // A move without a resize keeps the shaped labels.
  if (new_geometry.size() != old_geometry.size()) labels_.reset();
}

void LayersItem::componentComplete() {
  ThemedItem::componentComplete();
  // Properties set while QML creates the item are all in place here, so tracking is evaluated
  // again once they are.
  refresh_tracking();
}

void LayersItem::refresh_tracking() {
  const bool on = tracking();
  setAcceptHoverEvents(on);
  // When tracking stops, the tracker is told the pointer left. If it reports a change, the slot is
  // cleared so no stale tip stays shown.
  if (!on && tracker_.leave()) show_slot(-1);
}

// Only the plot counts as the hit area: the margin around it is there for
// halos and dots, not for the pointer.
void LayersItem::hoverEnterEvent(QHoverEvent* event) { pointer_at(event->position(), plot_rect().contains(event->position())); }
void LayersItem::hoverMoveEvent(QHoverEvent* event) { pointer_at(event->position(), plot_rect().contains(event->position())); }
void LayersItem::hoverLeaveEvent(QHoverEvent*) { pointer_at({}, false); }

void LayersItem::pointer_at(QPointF local, bool inside) {
  if (!tracking()) return;
  // The tracker decides whether this position changes anything; if it does not, the slot stays as
  // it is.
  if (!tracker_.move(local, inside)) return;
  const auto& point = tracker_.point();
  if (!point) {
    show_slot(-1);
    return;
  }
  const QRectF plot = plot_rect();
  // The x is taken from the plot's left edge. When hover_slot finds no slot, the slot becomes -1,
  // which clears the tip.
  show_slot(hover_slot(point->x() - plot.left(), plot.width(), layers_->slot_count()).value_or(-1));
}

void LayersItem::show_slot(int slot) {
  // The picture depends on the slot only, so moves within one slot cost
  // nothing.
  if (slot == slot_) return;
  slot_ = slot;
  tip_.reset();
  // The tip source is asked only for a real slot, and only once per slot change.
  if (slot_ >= 0 && layers_ && layers_->tip_source()) tip_ = layers_->tip_source()(slot_);
  rows_.set_rows(tip_ ? tip_->rows : std::vector<ChartTipRow>{});
  update();
  // A single signal covers hoverSlot, tipX and tipTitle together.
  Q_EMIT tipChanged();
}

void LayersItem::paint(QPainter* painter) {
  ++paints_;
  if (!layers_) return;
  const theme::Palette& colors = palette();
  const QRectF plot = plot_rect();
  painter->setRenderHint(QPainter::Antialiasing);
  paint_shapes(*painter, layers_->layers(), plot, background_, colors);
  if (!labels_) labels_ = shape_labels(place_labels(layers_->layers(), plot, colors));
  paint_shaped_labels(*painter, *labels_, background_);
  if (tip_) {
    const qreal x = tip_x();
    for (const ChartTipMarker& marker : tip_->markers) {
      // marker.y is a fraction of the plot's height from its top. For example, 0.5 on a plot with
      // top 4 and height 92 places the dot at y 50.
      paint_dot(*painter, QPointF(x, plot.top() + plot.height() * marker.y), 4, marker.color.resolve(colors),
                background_);
    }
  }
}

}  // namespace lumivore::controls
