/*
 * Subscribes each painted item to the theme's palette and mode signals; both call theme_changed
 * before scheduling a repaint, so cached colours are dropped first.
 */
#include "controls/themed_item.h"

#include "theme/theme.h"

namespace lumivore::controls {

ThemedItem::ThemedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  auto& theme = theme::Theme::instance();
  const auto repaint = [this] {
    theme_changed();
    update();
  };
  connect(&theme, &theme::Theme::paletteChanged, this, repaint);
  connect(&theme, &theme::Theme::darkChanged, this, repaint);
}

const theme::Palette& ThemedItem::palette() { return theme::Theme::instance().palette(); }

}  // namespace lumivore::controls
