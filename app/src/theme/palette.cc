/*
 * Builds a Palette from the design-tokens JSON for light (mode 0) or dark (any other mode).
 * from_tokens reads the accent first, then the agent, context-part and token-part colours, then
 * each named colour token. A token written as "accent @ N%" becomes the accent with its alpha
 * scaled. Shadows are parsed from free text with fallbacks. A missing or non-string node gives the
 * error naming group.name.mode, and the first failing token ends the build.
 */
#include "theme/palette.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "model/agent.h"

namespace lumivore::theme {
namespace {

using lumivore_core::Error;
using lumivore_core::Result;
using lumivore_core::Unexpected;
using lumivore_core::utf8::trim;
using nlohmann::json;

constexpr std::string_view kModes[] = {"light", "dark"};

// The text at tokens[group][name][mode], or the missing-token error.
Result<std::string_view> token_text(const json& tokens, std::string_view group, std::string_view name,
                                    std::string_view mode) {
  const json* node = &tokens;
  for (const std::string_view key : {group, name, mode}) {
    // Each step must be an object holding the key. For example, tokens["color"]["text"]["dark"]
    // fails here if "text" maps to a string.
    if (!node->is_object()) return Unexpected{missing_token_error(group, name, mode)};
    const auto it = node->find(key);
    if (it == node->end()) return Unexpected{missing_token_error(group, name, mode)};
    node = &*it;
  }
  if (!node->is_string()) return Unexpected{missing_token_error(group, name, mode)};
  return std::string_view(node->get_ref<const std::string&>());
}

// A token of a group that takes only "#" and "rgba(" texts; `what` names the
// group in the error.
Result<Rgba> plain_color(const json& tokens, std::string_view group, std::string_view name, std::string_view mode,
                         std::string_view what) {
  LV_TRY(const std::string_view text, token_text(tokens, group, name, mode));
  const std::optional<Rgba> color = parse_hex_color(text);
  if (!color) return lumivore_core::fail(std::string(what));
  return *color;
}

std::optional<double> accent_share(std::string_view text) {
  constexpr std::string_view kPrefix = "accent @ ";
  // The size check equals the prefix's length, so "accent @ " with nothing after it reaches
  // read_number as an empty text and gives none.
  if (text.size() < 9 || !text.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = text.substr(kPrefix.size());
  while (rest.ends_with('%')) rest.remove_suffix(1);
  return read_number(trim(rest));
}

// The number before "px" of a shadow word.
std::optional<double> pixels(std::string_view word) {
  while (word.ends_with("px")) word.remove_suffix(2);
  return read_number(word);
}

}  // namespace

// Each name in LUMIVORE_COLOR_TOKENS becomes its token text paired with its Palette member
// pointer, so from_tokens can fill every field in one loop.
#define LUMIVORE_NAME(name) ColorTokenName{#name, &Palette::name},
const std::array<ColorTokenName, kColorTokenCount> kColorTokens = {LUMIVORE_COLOR_TOKENS(LUMIVORE_NAME)};
#undef LUMIVORE_NAME

Error missing_token_error(std::string_view group, std::string_view name, std::string_view mode) {
  return Error("design-tokens.json: " + std::string(group) + "." + std::string(name) + "." + std::string(mode));
}

Result<Rgba> color_token(const json& tokens, std::string_view name, std::string_view mode, Rgba accent) {
  LV_TRY(const std::string_view text, token_text(tokens, "color", name, mode));
  // With an accent of alpha 1, "accent @ 12%" gives the accent at alpha 0.12. A share over 100% is
  // clamped to the accent's own alpha.
  if (const std::optional<double> percent = accent_share(text)) return with_alpha_factor(accent, *percent / 100);
  const std::optional<Rgba> color = parse_hex_color(text);
  if (!color) return lumivore_core::fail("design-tokens.json: bad color " + std::string(name) + " = " + std::string(text));
  return *color;
}

Result<Rgba> context_part_color(const json& tokens, std::string_view name, std::string_view mode) {
  return plain_color(tokens, "context_part", name, mode, "context part color");
}

Result<Rgba> token_part_color(const json& tokens, std::string_view name, std::string_view mode) {
  return plain_color(tokens, "token_part", name, mode, "token part color");
}

ShadowToken parse_shadow_token(std::string_view text) {
  const std::vector<std::string_view> words = lumivore_core::utf8::split_white_space(text);
  const std::size_t comma = text.rfind(',');
  // For "0 1px 2px rgba(0,0,0,0.08)" the text after the last comma, "0.08)", loses its ")" and
  // gives alpha 0.08. words[1] "1px" gives y 1 and words[2] "2px" gives blur 2.
  std::string_view alpha_text = trim(comma == std::string_view::npos ? text : text.substr(comma + 1));
  while (alpha_text.ends_with(')')) alpha_text.remove_suffix(1);
  ShadowToken shadow;
  // An unreadable alpha falls back to 0.1. y and blur fall back to 1 and 2 only when the words are
  // missing; a word present but unreadable gives 0.
  shadow.alpha = static_cast<float>(read_number(alpha_text).value_or(0.1));
  shadow.y = words.size() > 1 ? static_cast<float>(pixels(words[1]).value_or(0)) : 1.0f;
  shadow.blur = words.size() > 2 ? static_cast<float>(pixels(words[2]).value_or(0)) : 2.0f;
  return shadow;
}

Result<Palette> Palette::from_tokens(const json& tokens, int mode) {
  // Any mode other than 0 reads the dark values.
  const std::string_view mode_name = kModes[mode == 0 ? 0 : 1];
  Palette p;
  // The accent is read first, through plain_color, because color_token needs it for the "accent @"
  // form; the accent itself may not use that form.
  LV_TRY(const Rgba accent, plain_color(tokens, "color", "accent", mode_name, "accent"));
  for (const lumivore_core::model::Agent agent : lumivore_core::model::Agent::all()) {
    LV_TRY(p.agents[agent.ordinal()], plain_color(tokens, "agent", agent.id(), mode_name, "agent color"));
  }
  for (std::size_t i = 0; i < kContextParts.size(); ++i) {
    LV_TRY(p.context_parts[i], context_part_color(tokens, kContextParts[i], mode_name));
  }
  for (std::size_t i = 0; i < kTokenParts.size(); ++i) {
    LV_TRY(p.token_parts[i], token_part_color(tokens, kTokenParts[i], mode_name));
  }
  for (const ColorTokenName& token : kColorTokens) {
    // The accent field was already read above; it is assigned here, not read again as a colour
    // token.
    if (token.field == &Palette::accent) {
      p.accent = accent;
      continue;
    }
    LV_TRY(p.*token.field, color_token(tokens, token.name, mode_name, accent));
  }
  LV_TRY(const std::string_view sm, token_text(tokens, "shadow", "sm", mode_name));
  LV_TRY(const std::string_view md, token_text(tokens, "shadow", "md", mode_name));
  p.shadow_sm = parse_shadow_token(sm);
  p.shadow_md = parse_shadow_token(md);
  // with_overrides reads this flag to pick the lighter or darker hover blend.
  p.dark = mode != 0;
  return p;
}

}  // namespace lumivore::theme
