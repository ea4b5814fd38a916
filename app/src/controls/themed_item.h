// The base of every painted item: it draws with the theme's current palette
// and repaints when the palette or the mode changes, so a picture never
// keeps the colours of the mode it was painted in.
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "theme/palette.h"

namespace lumivore::controls {

class ThemedItem : public QQuickPaintedItem {
  Q_OBJECT
  // Known to QML tooling as the base of the painted items, not creatable.
  QML_ANONYMOUS

 public:
  explicit ThemedItem(QQuickItem* parent = nullptr);

  // The palette of the installed theme's current mode.
  static const theme::Palette& palette();

 protected:
  // Runs before the repaint a theme change asks for; items that cache
  // colours drop them here.
  virtual void theme_changed() {}
};

}  // namespace lumivore::controls
