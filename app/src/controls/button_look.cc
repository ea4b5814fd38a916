#include "controls/button_look.h"

#include "theme/theme.h"
#include "theme/views_theme_document.h"

namespace lumivore::controls {
namespace {

QColor token(theme::Rgba c) { return theme::Theme::to_qcolor(c); }

// The pressed primary: the views theme's own pressed primary, so our
// buttons and the ready-made views press alike.
QColor primary_pressed(const theme::Palette& palette) {
  for (const theme::ViewsColor& entry : theme::views_theme_colors(palette)) {
    if (entry.key == "primary.active.background") return token(entry.color);
  }
  return token(palette.accent_hover);
}

}  // namespace

ButtonMetrics button_metrics(const ButtonSpec& spec) {
  ButtonMetrics m;
  m.font_size = spec.small ? 11 : spec.large ? 13 : 12;
  m.height = spec.small ? 22 : spec.large ? 36 : 26;
  m.icon_size = spec.small ? 14 : 16;
  m.square = !spec.has_label || spec.icon_only;
  m.padding = m.square ? 0 : spec.small ? 8 : spec.large ? 16 : 10;
  return m;
}

ButtonColors button_colors(const ButtonSpec& spec, const theme::Palette& p) {
  ButtonColors c;
  const QColor white(Qt::white);
  c.border = Qt::transparent;
  switch (spec.kind) {
    case 0:
      c = {token(p.accent), white, {}, Qt::transparent, token(p.accent_hover), white, primary_pressed(p)};
      break;
    case 1:
      c = {token(p.bg_raised), token(p.text), {}, token(p.border), token(p.bg_hover), token(p.text),
           token(p.bg_pressed)};
      break;
    default:
      if (spec.selected) {
        c = {token(p.bg_selected), token(p.text), {}, Qt::transparent, token(p.bg_selected), token(p.text),
             token(p.bg_pressed)};
      } else {
        c = {Qt::transparent, token(p.text_secondary), {}, Qt::transparent, token(p.bg_hover), token(p.text),
             token(p.bg_pressed)};
      }
      break;
  }
  if (spec.success) c.text = token(p.success);
  c.icon = spec.selected ? token(p.ink) : c.text;
  return c;
}

QString button_tooltip(const QString& tooltip, const QString& label, bool icon_only) {
  if (!tooltip.isEmpty()) return tooltip;
  if (icon_only && !label.isEmpty()) return label;
  return {};
}

QString icon_name(const QString& name_or_path) {
  QString name = name_or_path;
  if (name.startsWith(QStringLiteral("icons/"))) name.remove(0, 6);
  if (name.endsWith(QStringLiteral(".svg"))) name.chop(4);
  return name;
}

ButtonLook::ButtonLook(QObject* parent) : QObject(parent) {
  connect(&theme::Theme::instance(), &theme::Theme::paletteChanged, this, &ButtonLook::changed);
}

ButtonSpec ButtonLook::spec() const {
  return {kind_, selected_, small_, large_, success_, icon_only_, !label_.isEmpty()};
}

ButtonColors ButtonLook::colors() const { return button_colors(spec(), theme::Theme::instance().palette()); }

}  // namespace lumivore::controls
