/*
 * Keeps a QML-facing copy of the views' colours for one Theme. The constructor fills the cache and
 * then subscribes to paletteChanged. Each refresh converts every palette colour to QColor and then
 * emits changed once.
 */
#include "theme/views_theme.h"

#include "theme/theme.h"

namespace lumivore::theme {

ViewsTheme::ViewsTheme(const Theme& theme, QObject* parent) : QObject(parent), theme_(&theme) {
  // Runs before the connection so that the properties hold real colours from the very first read.
  update();
  connect(&theme, &Theme::paletteChanged, this, &ViewsTheme::update);
}

const Theme& ViewsTheme::theme() const { return theme_ ? *theme_ : Theme::instance(); }

ViewsTheme* ViewsTheme::create(QQmlEngine*, QJSEngine*) {
  // One per engine, owned by it.
  return new ViewsTheme(Theme::instance());
}

QString ViewsTheme::name() const {
  return theme().palette().dark ? QStringLiteral("Lumivore Dark") : QStringLiteral("Lumivore Light");
}

QString ViewsTheme::mode() const { return theme().palette().dark ? QStringLiteral("dark") : QStringLiteral("light"); }

QString ViewsTheme::document() const {
  return QString::fromStdString(views_theme_config(theme().palette()).dump());
}

void ViewsTheme::update() {
  const ViewsColors colors = views_theme_colors(theme().palette());
  for (std::size_t i = 0; i < colors.size(); ++i) colors_[i] = Theme::to_qcolor(colors[i].color);
  Q_EMIT changed();
}

}  // namespace lumivore::theme
