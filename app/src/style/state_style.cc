/*
 * Computes the colours, border and underline a control shows from its base look, its chosen hover
 * and pressed styles, its handler state and the current theme palette. StateStyle holds the QML
 * inputs, and look() packs them into a base Look and a GivenColors before calling shown_look.
 * shown_look applies the hover style first and the pressed style over it, so a pressed background
 * replaces a hover background while hover text and border stay. Each shown* getter recomputes the
 * whole look on every read.
 */
#include "style/state_style.h"

#include "theme/theme.h"

namespace lumivore::style {

// Works on a copy of base, and each branch sets only its own fields. Underline, for example, keeps
// the base text colour.
Look shown_look(const Look& base, StateStyle::Hover hover, StateStyle::Pressed pressed, bool hovered, bool is_pressed,
                const theme::Palette& palette, const GivenColors& given) {
  auto token = [](theme::Rgba c) { return theme::Theme::to_qcolor(c); };
  Look look = base;
  if (hovered) {
    switch (hover) {
      case StateStyle::Hover::None:
        break;
      case StateStyle::Hover::Bg:
        look.background = token(palette.bg_hover);
        break;
      case StateStyle::Hover::BgText:
        look.background = token(palette.bg_hover);
        look.text = token(palette.text);
        break;
      case StateStyle::Hover::Underline:
        look.underline = true;
        break;
      case StateStyle::Hover::Text:
        look.text = token(palette.text);
        break;
      case StateStyle::Hover::BorderFaded: {
        QColor faded = given.hover_border;
        // Scales the given border's own alpha. An alpha of 200 (about 0.784) becomes about 0.549,
        // and the RGB stays the same.
        faded.setAlphaF(faded.alphaF() * 0.7f);
        look.border = faded;
        break;
      }
      case StateStyle::Hover::BorderStrong:
        look.border = token(palette.border_strong);
        break;
      case StateStyle::Hover::Given:
        look.background = given.hover_background;
        look.text = given.hover_text;
        break;
      case StateStyle::Hover::BgAlt:
        look.background = token(palette.bg_subtle);
        break;
      case StateStyle::Hover::InkBorder:
        look.border = token(palette.ink);
        look.border_width = 1.5;
        break;
    }
  }
  // Pressed is applied after hover and regardless of hovered, and it only ever touches the
  // background. Pressed::None leaves the hover result as it is.
  if (is_pressed) {
    if (pressed == StateStyle::Pressed::Given) look.background = given.pressed_background;
    if (pressed == StateStyle::Pressed::Palette) look.background = token(palette.bg_pressed);
  }
  return look;
}

StateStyle::StateStyle(QObject* parent) : QObject(parent) {
  // The palette is read afresh in look(), so forwarding the theme's signal to changed makes
  // bindings re-read the shown* properties after a palette switch.
  connect(&theme::Theme::instance(), &theme::Theme::paletteChanged, this, &StateStyle::changed);
}

Look StateStyle::look() const {
  // The base underline is always false, because no input property sets it; only Hover::Underline
  // can turn it on.
  return shown_look({background_, text_, border_, border_width_, false}, hover_, press_, hovered_, pressed_, theme::Theme::instance().palette(),
                    {hover_background_, hover_text_, hover_border_, pressed_background_});
}

}  // namespace lumivore::style
