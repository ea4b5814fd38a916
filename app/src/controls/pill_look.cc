/*
 * Maps a tone to a pill's text, background and border colours from a palette. Tones 0 to 5 have
 * their own entries, and any other value, negatives included, gets the outline look. PillLook
 * recomputes its colours from the current theme palette on every read and re-emits changed on each
 * palette switch.
 */
#include "controls/pill_look.h"

#include "theme/theme.h"

namespace lumivore::controls {

// Only tone 2 and the default case have a visible border. Transparent borders give a border_width
// of 0.
PillColors pill_colors(int tone, const theme::Palette& p) {
  auto token = [](theme::Rgba c) { return theme::Theme::to_qcolor(c); };
  const QColor none = Qt::transparent;
  switch (tone) {
    case 0:
      return {token(p.text_secondary), token(p.bg_subtle), none};
    case 1:
      return {token(p.text), token(p.hit_bg), none};
    case 2:
      return {token(p.ai_text), token(p.ai_bg), token(p.ai_border)};
    case 3:
      return {token(p.warning), token(p.warning_bg), none};
    case 4:
      return {token(p.danger), token(p.danger_bg), none};
    case 5:
      return {token(p.success), token(p.success_bg), none};
    default:
      return {token(p.text_muted), none, token(p.border)};
  }
}

PillLook::PillLook(QObject* parent) : QObject(parent) {
  connect(&theme::Theme::instance(), &theme::Theme::paletteChanged, this, &PillLook::changed);
}

PillColors PillLook::colors() const { return pill_colors(tone_, theme::Theme::instance().palette()); }

}  // namespace lumivore::controls
