// A box with its own radius per corner and its own border width per side,
// which Rectangle cannot do before Qt 6.7. Painted, so it renders on the
// software renderer too.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace lumivore::paint {

struct Corners {
  qreal top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
};

// The outline of a rectangle with per-corner radii, each limited to half
// the shorter side.
QPainterPath rounded_path(const QRectF& rect, Corners corners);

class RoundedBox : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
  Q_PROPERTY(QColor borderColor MEMBER border_color_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal topLeftRadius MEMBER top_left_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal topRightRadius MEMBER top_right_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal bottomRightRadius MEMBER bottom_right_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal bottomLeftRadius MEMBER bottom_left_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal borderLeft MEMBER border_left_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal borderTop MEMBER border_top_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal borderRight MEMBER border_right_ NOTIFY appearanceChanged)
  Q_PROPERTY(qreal borderBottom MEMBER border_bottom_ NOTIFY appearanceChanged)

 public:
  explicit RoundedBox(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void appearanceChanged();

 private:
  QColor color_ = Qt::transparent;
  QColor border_color_ = Qt::transparent;
  qreal top_left_ = 0, top_right_ = 0, bottom_right_ = 0, bottom_left_ = 0;
  qreal border_left_ = 0, border_top_ = 0, border_right_ = 0, border_bottom_ = 0;
};

}  // namespace lumivore::paint
