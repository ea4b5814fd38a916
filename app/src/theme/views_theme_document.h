// The ready-made views' theme of one palette: 87 named colours, and the
// configuration document that lists them with the theme's fixed sizes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "theme/palette.h"

namespace lumivore::theme {

struct ViewsColor {
  std::string_view key;  // "primary.hover.background"
  Rgba color;
};

inline constexpr std::size_t kViewsColorCount = 87;
using ViewsColors = std::array<ViewsColor, kViewsColorCount>;

// The members of "colors" in document order.
ViewsColors views_theme_colors(const Palette& palette);

// "#RRGGBBAA" in upper case: each channel clamped to 0..1, times 255,
// rounded half away from zero.
std::string hex_rgba(Rgba color);

// {"name", "mode", "font.size", "radius", "radius.lg", "shadow", "colors"},
// members in that order and "colors" in the order of `views_theme_colors`.
nlohmann::ordered_json views_theme_config(const Palette& palette);

}  // namespace lumivore::theme
