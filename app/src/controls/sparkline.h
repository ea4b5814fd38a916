// The dashboard's cumulative sparkline: one series drawn as a running total
// across the day, always on a scale of 288 five-minute slots.
#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <vector>

#include "controls/themed_item.h"

namespace lumivore::controls {

// The running totals of the first min(len, n) values, at x = left + w * i /
// 287 and y = top + h - 1.5 - (h - 3) * total / max(last total, 1); none
// below two values.
std::vector<QPointF> sparkline_points(std::span<const double> values, std::size_t n, const QRectF& bounds);

// The line 1.5 px wide over its area filled at 0.12 opacity.
void cumulative_sparkline_paint(QPainter& painter, const QRectF& bounds, std::span<const double> values,
                                std::size_t n, const QColor& color);

class SparklineItem : public lumivore::controls::ThemedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QList<qreal> values MEMBER values_ NOTIFY contentChanged)
  Q_PROPERTY(int count MEMBER count_ NOTIFY contentChanged)
  Q_PROPERTY(QColor color MEMBER color_ NOTIFY contentChanged)

 public:
  explicit SparklineItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void contentChanged();

 private:
  QList<qreal> values_;
  int count_ = 288;
  QColor color_;
};

}  // namespace lumivore::controls
