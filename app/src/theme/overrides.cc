/*
 * Derives a palette with the desktop's accent and contrast setting applied. The accent and its
 * hover shade change only for a noticeably different colour. The accent-based colours are
 * recomputed either way.
 */
#include <cmath>

#include "theme/palette.h"

namespace lumivore::theme {
namespace {

bool close_to(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
}

}  // namespace

Palette Palette::with_overrides(std::optional<Rgba> accent_override, bool contrast) const {
  Palette p = *this;
  // close_to ignores alpha and allows 0.01 per channel, so only a different colour replaces the
  // token accent.
  if (accent_override && !close_to(*accent_override, p.accent)) {
    p.accent = *accent_override;
    p.accent_hover = p.dark ? blend(p.accent, Rgba{1, 1, 1, 0.19f}) : blend(p.accent, Rgba{0, 0, 0, 0.16f});
  }
  p.accent_bg = with_alpha_factor(p.accent, 0.12);
  p.focus_ring = with_alpha_factor(p.accent, 0.45);
  p.link = p.accent;
  if (contrast) {
    p.text_faint = p.text_muted;
    p.text_muted = p.text_secondary;
    p.border = p.border_strong;
  }
  return p;
}

}  // namespace lumivore::theme
