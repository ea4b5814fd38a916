/*
 * Turns a button's fields into sizes, colours, a tooltip and an icon name, using free functions
 * that can be tested without QML. ButtonLook stores the QML-set fields and rebuilds a ButtonPlan
 * through plan() on every metric or colour read. Nothing is cached, so emitting changed on a field
 * write or a palette switch is enough for bindings to re-read every derived property.
 */
#include "controls/button_look.h"

#include "theme/theme.h"
#include "theme/views_theme_document.h"

namespace lumivore::controls {
namespace {

QColor token(theme::Rgba c) { return theme::Theme::to_qcolor(c); }

// The pressed primary: the views theme's own pressed primary, so our
// buttons and the ready-made views press alike.
QColor primary_pressed(const theme::Palette& palette) {
  // Scans the views theme's colour list for the primary's pressed key. If that key is absent, the
  // code falls back to accent_hover.
  for (const theme::ViewsColor& entry : theme::views_theme_colors(palette)) {
    if (entry.key == "primary.active.background") return token(entry.color);
  }
  return token(palette.accent_hover);
}

}  // namespace

ButtonMetrics button_metrics(const ButtonPlan& plan) {
  ButtonMetrics m;
  // Small is tested before large, so small wins when both are set; the height and padding below
  // use the same order.
  m.font_size = plan.small ? 11 : plan.large ? 13 : 12;
  m.height = plan.small ? 22 : plan.large ? 36 : 26;
  m.icon_size = plan.small ? 14 : 16;
  // A button with no label, or one marked icon-only, becomes square with zero padding.
  m.square = !plan.has_label || plan.icon_only;
  m.padding = m.square ? 0 : plan.small ? 8 : plan.large ? 16 : 10;
  return m;
}

ButtonColors button_colors(const ButtonPlan& plan, const theme::Palette& p) {
  ButtonColors c;
  const QColor white(Qt::white);
  c.border = Qt::transparent;
  switch (plan.kind) {
    case 0:
      // The values follow ButtonColors' field order: background, text, icon, border, hover
      // background, hover text, pressed background. Icon is left empty here and set after the
      // switch.
      c = {token(p.accent), white, {}, Qt::transparent, token(p.accent_hover), white, primary_pressed(p)};
      break;
    case 1:
      c = {token(p.bg_raised), token(p.text), {}, token(p.border), token(p.bg_hover), token(p.text),
           token(p.bg_pressed)};
      break;
    // Any kind other than 0 or 1 gets the ghost look. Only the ghost look changes its background
    // when selected.
    default:
      if (plan.selected) {
        c = {token(p.bg_selected), token(p.text), {}, Qt::transparent, token(p.bg_selected), token(p.text),
             token(p.bg_pressed)};
      } else {
        c = {Qt::transparent, token(p.text_secondary), {}, Qt::transparent, token(p.bg_hover), token(p.text),
             token(p.bg_pressed)};
      }
      break;
  }
  // Success recolours the resting label only; the hover text keeps the kind's colour.
  if (plan.success) c.text = token(p.success);
  // Selection tints the icon with ink for every kind. Otherwise the icon follows the text,
  // including the success colour.
  c.icon = plan.selected ? token(p.ink) : c.text;
  return c;
}

QString button_tooltip(const QString& tooltip, const QString& label, bool icon_only) {
  if (!tooltip.isEmpty()) return tooltip;
  // The label becomes the tooltip only when it is hidden because the button is icon-only.
  if (icon_only && !label.isEmpty()) return label;
  return {};
}

QString icon_name(const QString& name_or_path) {
  QString name = name_or_path;
  // The prefix and suffix are stripped independently, so "icons/x", "x.svg" and "icons/x.svg" all
  // give "x".
  if (name.startsWith(QStringLiteral("icons/"))) name.remove(0, 6);
  if (name.endsWith(QStringLiteral(".svg"))) name.chop(4);
  return name;
}

ButtonLook::ButtonLook(QObject* parent) : QObject(parent) {
  // A palette switch re-emits changed, so the colour properties re-read the new palette.
  connect(&theme::Theme::instance(), &theme::Theme::paletteChanged, this, &ButtonLook::changed);
}

ButtonPlan ButtonLook::plan() const {
  // has_label is derived from the label text, not from a separate field.
  return {kind_, selected_, small_, large_, success_, icon_only_, !label_.isEmpty()};
}

ButtonColors ButtonLook::colors() const { return button_colors(plan(), theme::Theme::instance().palette()); }

}  // namespace lumivore::controls
