// The two palettes of the design-token file: one colour per token, the
// shadows, and the agent, context-part and token-part colours.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "theme/color.h"

namespace lumivore::theme {

// The "color" group in palette order; `accent` is the 20th.
#define LUMIVORE_COLOR_TOKENS(X)                                                                                 \
  X(bg_canvas) X(bg_sidebar) X(bg_pane) X(bg_raised) X(bg_subtle) X(bg_hover) X(bg_selected) X(border)          \
  X(border_strong) X(divider) X(text) X(text_secondary) X(text_muted) X(text_faint) X(text_on_ink) X(ink)      \
  X(ink_hover) X(link) X(focus_ring) X(accent) X(accent_hover) X(accent_bg) X(bg_pressed) X(bg_seg_on)          \
  X(bg_art) X(menubar_bg) X(up) X(down) X(up_bg) X(down_bg) X(success) X(success_bg) X(warning) X(warning_bg)  \
  X(danger) X(danger_bg) X(info) X(info_bg) X(live) X(star) X(quota_meter_bg) X(brand_pink) X(ai_bg)           \
  X(ai_border) X(ai_text) X(hit_bg) X(hit_mark) X(data_primary) X(data_primary_fill) X(data_compare)           \
  X(data_ref) X(grid) X(axis)

inline constexpr std::size_t kColorTokenCount = 53;
inline constexpr std::array<std::string_view, 7> kContextParts = {"base",     "injected", "user",       "assistant",
                                                                  "thinking", "tool_call", "tool_result"};
inline constexpr std::array<std::string_view, 4> kTokenParts = {"input", "output", "cache_write", "cache_read"};

// A shadow below its box: black, no x offset.
struct ShadowToken {
  float y = 0;
  float blur = 0;
  float alpha = 0;
  friend bool operator==(const ShadowToken&, const ShadowToken&) = default;
};

struct Palette;
using ColorField = Rgba Palette::*;

struct Palette {
#define LUMIVORE_FIELD(name) Rgba name;
  LUMIVORE_COLOR_TOKENS(LUMIVORE_FIELD)
#undef LUMIVORE_FIELD
  ShadowToken shadow_sm;
  ShadowToken shadow_md;
  std::array<Rgba, 12> agents;
  std::array<Rgba, kContextParts.size()> context_parts;
  std::array<Rgba, kTokenParts.size()> token_parts;
  bool dark = false;

  // The palette of mode 0 (light) or 1 (dark) as the token document gives it.
  static lumivore_core::Result<Palette> from_tokens(const nlohmann::json& tokens, int mode);

  // The palette in use for its mode: the accent override, when it differs
  // from the file's accent by 0.01 or more in a channel, replaces `accent`
  // and `accent_hover`; `accent_bg`, `focus_ring` and `link` always follow
  // `accent`; contrast darkens the muted texts and the border.
  Palette with_overrides(std::optional<Rgba> accent, bool contrast) const;

  friend bool operator==(const Palette&, const Palette&) = default;
};

// Every colour token's name with its field, in palette order.
struct ColorTokenName {
  std::string_view name;
  ColorField field;
};
extern const std::array<ColorTokenName, kColorTokenCount> kColorTokens;

// "design-tokens.json: {group}.{name}.{mode}".
lumivore_core::Error missing_token_error(std::string_view group, std::string_view name, std::string_view mode);

// One member of the "color" group for the mode ("light" or "dark"); an
// "accent @ N%" share is `accent` with its alpha times N/100.
lumivore_core::Result<Rgba> color_token(const nlohmann::json& tokens, std::string_view name, std::string_view mode,
                                        Rgba accent);
lumivore_core::Result<Rgba> context_part_color(const nlohmann::json& tokens, std::string_view name,
                                               std::string_view mode);
lumivore_core::Result<Rgba> token_part_color(const nlohmann::json& tokens, std::string_view name,
                                             std::string_view mode);

// "0 6px 16px rgba(0, 0, 0, .10)" -> y 6, blur 16, alpha 0.1. Never fails:
// a part that does not read takes its default.
ShadowToken parse_shadow_token(std::string_view text);

}  // namespace lumivore::theme
