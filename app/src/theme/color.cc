/*
 * Parses the theme's colour texts into Rgba values and combines colours. parse_hex_color trims the
 * text and hands the "#" form to parse_hash or the "rgba(...)" form to parse_rgba. parse_rgba
 * reads each comma-separated part with read_number. with_alpha_factor and blend work on already
 * parsed values. The functions keep no state.
 */
#include "theme/color.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/utf8.h"

namespace lumivore::theme {
namespace {

using lumivore_core::utf8::trim;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Rgba> parse_hash(std::string_view digits) {
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  // Six digits get an opaque alpha appended. For example, "#1a2b3c" gives 0x1a2b3cff: red 0x1a/255
  // ≈ 0.10, alpha 1.
  if (digits.size() == 6) value = value << 8 | 0xFF;
  auto channel = [&](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
  return Rgba{channel(24), channel(16), channel(8), channel(0)};
}

std::optional<Rgba> parse_rgba(std::string_view inner) {
  double numbers[4];
  std::size_t count = 0;
  while (true) {
    const std::size_t comma = inner.find(',');
    const std::optional<double> n = read_number(trim(inner.substr(0, comma)));
    // An empty or non-numeric part ends the reading. "1,2,3," stops with three numbers and fails
    // the count check below.
    if (!n) break;
    // A fifth number fails the whole text instead of being dropped.
    if (count == 4) return std::nullopt;
    numbers[count++] = *n;
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  if (count != 4) return std::nullopt;
  // Only red, green and blue are scaled from 0..255. "255, 0, 0, 0.5" gives r 1, g 0, b 0, a 0.5.
  return Rgba{static_cast<float>(numbers[0] / 255.0), static_cast<float>(numbers[1] / 255.0),
              static_cast<float>(numbers[2] / 255.0), static_cast<float>(numbers[3])};
}

}  // namespace

std::optional<double> read_number(std::string_view text) {
  // std::from_chars refuses a leading "+", so one is stripped here. "+-3" stays refused.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<Rgba> parse_hex_color(std::string_view text) {
  text = trim(text);
  if (text.starts_with('#')) return parse_hash(text.substr(1));
  // The size check keeps the substr length non-negative. The inner text is everything between
  // "rgba(" and the final ")".
  if (text.size() > 5 && text.starts_with("rgba(") && text.ends_with(')'))
    return parse_rgba(text.substr(5, text.size() - 6));
  return std::nullopt;
}

Rgba with_alpha_factor(Rgba color, double factor) {
  // Alpha 0.8 with factor 0.5 gives 0.4. Factor 2 is clamped to 1 and keeps 0.8.
  color.a = static_cast<float>(color.a * std::clamp(factor, 0.0, 1.0));
  return color;
}

Rgba blend(Rgba base, Rgba over) {
  const float t = over.a;
  if (t >= 1) return over;
  if (t <= 0) return base;
  auto mix = [t](float a, float b) { return a * (1 - t) + b * t; };
  // White under black at alpha 0.25 gives 0.75 in each channel, with white's alpha.
  return Rgba{mix(base.r, over.r), mix(base.g, over.g), mix(base.b, over.b), base.a};
}

}  // namespace lumivore::theme
