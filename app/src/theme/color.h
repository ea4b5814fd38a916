// Colours as the theme keeps them: red, green, blue and alpha as floats from
// 0 to 1 (alpha may exceed 1 when a token says so; writers clamp).
#pragma once

#include <optional>
#include <string_view>

namespace lumivore::theme {

struct Rgba {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba kWhite{1, 1, 1, 1};
inline constexpr Rgba kBlack{0, 0, 0, 1};

// "#RRGGBB", "#RRGGBBAA" (exactly 6 or 8 hex digits after the "#"; no sign,
// blank or "0x") or "rgba(r, g, b, a)" with r, g, b from 0 to 255 and a from
// 0 to 1. White space around the text is ignored; anything else is none.
std::optional<Rgba> parse_hex_color(std::string_view text);

// The colour with its alpha multiplied by `factor`, the factor clamped to 0..1.
Rgba with_alpha_factor(Rgba color, double factor);

// `over` laid on `base` with `over`'s alpha: each of red, green and blue is
// base * (1 - a) + over * a; the base's alpha is kept. An alpha of 1 or more
// gives `over`, 0 or less gives `base`.
Rgba blend(Rgba base, Rgba over);

// The whole text read as a decimal number (".10", "45", "-3.5"); none when
// any character is left over.
std::optional<double> read_number(std::string_view text);

}  // namespace lumivore::theme
