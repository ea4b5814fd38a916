// QML's access to the shadow nine-patches.
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lumivore::paint {

class ShadowShapes : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Shadows)
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE QUrl source(qreal blur, qreal alpha, qreal radius) const;
  Q_INVOKABLE int reach(qreal blur) const;
  // Returns the same value as shadow_border, so the sizes in QML match the image.
  Q_INVOKABLE int border(qreal blur, qreal radius) const;
};

}  // namespace lumivore::paint
