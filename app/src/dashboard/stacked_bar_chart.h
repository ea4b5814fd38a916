// The stacked bar chart of the volume strip and the quota card: one bar a
// slot, stacked from one segment per key in key order, an axis line, and
// optionally rounded tops and value labels. It paints itself; the pure
// geometry below is what the painting and the hover share.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "controls/chart_tip_rows.h"
#include "controls/pointer_tracker.h"
#include "controls/themed_item.h"

namespace lumivore::dashboard {

struct BarSegment {
  float lower = 0;
  float upper = 0;
};

// One list of segments per key, one segment per slot; a key without a
// series, or a series shorter than the slots, counts 0.
std::vector<std::vector<BarSegment>> stack_bars(const std::vector<std::vector<double>>& series, std::size_t keys,
                                                std::size_t slots);

struct BarGeometry {
  double width = 0;
  double height = 0;
  std::size_t slots = 0;
  double top_value = 0.01;  // max(0.01, the tallest stack)
  bool value_labels = false;

  double bar_width() const;
  double left(std::size_t slot) const;
  double y(double value) const;
  // The slot whose left edge is nearest; none outside [0, w) × [0, h).
  std::optional<std::size_t> hovered(QPointF p) const;
};

class StackedBarChart : public lumivore::controls::ThemedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList labels MEMBER labels_ NOTIFY contentChanged)
  // One list of values per key.
  Q_PROPERTY(QVariantList series READ series WRITE set_series NOTIFY contentChanged)
  Q_PROPERTY(QStringList keys MEMBER keys_ NOTIFY contentChanged)
  Q_PROPERTY(QList<int> agents MEMBER agents_ NOTIFY contentChanged)
  Q_PROPERTY(bool roundedTops MEMBER rounded_tops_ NOTIFY contentChanged)
  Q_PROPERTY(bool valueLabels MEMBER value_labels_ NOTIFY contentChanged)
  Q_PROPERTY(bool percentValues MEMBER percent_values_ NOTIFY contentChanged)
  Q_PROPERTY(int hoverSlot READ hover_slot NOTIFY tipChanged)
  Q_PROPERTY(qreal tipX READ tip_x NOTIFY tipChanged)
  Q_PROPERTY(qreal tipY READ tip_y NOTIFY tipChanged)
  Q_PROPERTY(QString tipTitle READ tip_title NOTIFY tipChanged)
  Q_PROPERTY(lumivore::controls::ChartTipRows* tipRows READ tip_rows CONSTANT)

 public:
  explicit StackedBarChart(QQuickItem* parent = nullptr);

  void paint(QPainter* painter) override;

  QVariantList series() const;
  void set_series(const QVariantList& series);
  void set_values(std::vector<std::vector<double>> series);
  int hover_slot() const { return slot_ ? static_cast<int>(*slot_) : -1; }
  qreal tip_x() const;
  qreal tip_y() const;
  QString tip_title() const;
  controls::ChartTipRows* tip_rows() { return &tip_rows_; }
  BarGeometry geometry() const;
  QString value_text(double value) const;

 Q_SIGNALS:
  void contentChanged();
  void tipChanged();

 protected:
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;

 private:
  void track(QPointF local, bool inside);

  QStringList labels_;
  std::vector<std::vector<double>> series_;
  QStringList keys_;
  QList<int> agents_;
  bool rounded_tops_ = false;
  bool value_labels_ = false;
  bool percent_values_ = false;
  controls::PointerTracker pointer_;
  std::optional<std::size_t> slot_;
  controls::ChartTipRows tip_rows_;
};

}  // namespace lumivore::dashboard
