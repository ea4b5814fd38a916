/*
 * Tests the palette layer: parsing of colour text in hex and rgba form, shadow parsing, "accent @
 * N%" shares, the two palettes built from the shipped token file, the error text when one member
 * of that file is altered, and the accent and contrast overrides with blend. Colours are compared
 * as hex text, so a failure prints readably and a one-byte difference still fails. Tests on the
 * shipped palettes go through token_palettes(); the fault tests instead rebuild from edited text
 * with palettes_from_text.
 */
#include "theme/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "model/agent.h"
#include "theme/token_palettes.h"
#include "theme/views_theme_document.h"

namespace lumivore::theme {
namespace {

using nlohmann::json;

// Colours compare as their "#RRGGBBAA" text: readable, and exact to a byte.
std::string hex(Rgba c) { return hex_rgba(c); }
// A failed parse prints "none", so rejected and accepted forms share one string column in the case
// tables.
std::string hex(std::optional<Rgba> c) { return c ? hex_rgba(*c) : "none"; }

// Hex needs exactly 6 or 8 digits after '#', with outer white space trimmed; 3, 7 or 9 digits, a
// sign, space or "0x" after '#', non-hex digits and a missing '#' all fail. rgba needs exactly
// four numbers, and rgb() is refused; alpha .10 gives 0.1 * 255 = 25.5, written as 1A.
TEST(ParseHexColor, Forms) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"#FFFFFF", "#FFFFFFFF"},
      {" #FFFFFF ", "#FFFFFFFF"},
      {"#ffffff80", "#FFFFFF80"},
      {"#0a84ff", "#0A84FFFF"},
      {"#FFF", "none"},
      {"#FFFFFFF", "none"},
      {"#FFFFFFFFF", "none"},
      {"#+12345", "none"},
      {"#-12345", "none"},
      {"# 12345", "none"},
      {"#0x1234", "none"},
      {"#GGGGGG", "none"},
      {"FFFFFF", "none"},
      {"rgba(209, 52, 58, .10)", "#D1343A1A"},
      {"rgba(0,0,0,0.5)", "#00000080"},
      {"rgba(1, 2, 3)", "none"},
      {"rgba(1, 2, 3, 4, 5)", "none"},
      {"rgba(1, 2, x, 4)", "none"},
      {"rgba()", "none"},
      {"rgb(1, 2, 3)", "none"},
      // Unicode white space around a number counts as white space.
      {"rgba(\u2003209,\u00a052 , 58,\u3000.10)", "#D1343A1A"},
      {"", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(parse_hex_color(c.text)), c.want) << c.text;
  // A hex alpha is a byte over 255, while an rgba alpha keeps its decimal value rather than a
  // byte-rounded one.
  EXPECT_FLOAT_EQ(parse_hex_color("#FFFFFF80")->a, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(parse_hex_color("rgba(209, 52, 58, .10)")->a, 0.1f);
}

// Per the table, text with no readable words gives y 1, blur 2 and alpha 0.1; a missing blur or
// alpha, or an unreadable alpha, takes its default, while an unreadable y word gives 0.
TEST(ParseShadowToken, Parts) {
  const struct {
    const char* text;
    ShadowToken want;
  } cases[] = {
      {"0 6px 16px rgba(0, 0, 0, .10)", {6, 16, 0.1f}},
      {"0 1px 2px rgba(0, 0, 0, .4)", {1, 2, 0.4f}},
      {"none", {1, 2, 0.1f}},
      {"0 x 3px rgba(0, 0, 0, .5)", {0, 3, 0.5f}},
      {"0 4px", {4, 2, 0.1f}},
      {"0 4px 8px rgba(0, 0, 0, x)", {4, 8, 0.1f}},
      // Runs of ASCII and Unicode white space separate the words alike.
      {"0\u00a0 1px\u2003\u20032px\trgba(0, 0, 0, .4)", {1, 2, 0.4f}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_shadow_token(c.text), c.want) << c.text;
}

// A share multiplies the accent's alpha: 45% of the opaque dark accent gives alpha 0.45, whose
// byte 114.75 rounds to 73.
TEST(ColorToken, AccentShares) {
  const json tokens = json::parse(R"({"color": {
    "ring": {"light": "accent @ 12%", "dark": "accent @ 45%"},
    "over": {"light": "accent @ 150%", "dark": "accent @ x"},
    "plain": {"light": "#102030", "dark": 5}}})");
  const Rgba light_accent = *parse_hex_color("#007AFF");
  const Rgba dark_accent = *parse_hex_color("#0A84FF");
  EXPECT_EQ(hex(*color_token(tokens, "ring", "light", light_accent)), hex(with_alpha_factor(light_accent, 0.12)));
  const Rgba dark_ring = *color_token(tokens, "ring", "dark", dark_accent);
  EXPECT_FLOAT_EQ(dark_ring.a, 0.45f);
  EXPECT_EQ(hex(dark_ring), "#0A84FF73");
  // 150% still gives alpha FF, so the product is capped at 1.
  EXPECT_EQ(hex(*color_token(tokens, "over", "light", light_accent)), "#007AFFFF");
  EXPECT_EQ(hex(*color_token(tokens, "plain", "light", light_accent)), "#102030FF");

  const struct {
    const char* name;
    const char* mode;
    const char* message;
  } faults[] = {
      {"over", "dark", "design-tokens.json: bad color over = accent @ x"},
      {"plain", "dark", "design-tokens.json: color.plain.dark"},
      {"absent", "light", "design-tokens.json: color.absent.light"},
  };
  // An unreadable share names the token and its text; a non-string value or an absent member names
  // the group.name.mode path.
  for (const auto& f : faults) {
    const auto r = color_token(tokens, f.name, f.mode, light_accent);
    ASSERT_FALSE(r) << f.name;
    EXPECT_EQ(r.error().to_string(), f.message);
  }
}

// Spot values from both modes, including derived ones: dark focus_ring is the dark accent at 45%
// and light accent_bg the light accent at 12% (0.12 * 255 = 30.6, byte 1F).
TEST(TokenPalettes, ShippedFileBuildsBothModes) {
  const PalettePair& pair = token_palettes();
  const Palette& light = pair[0];
  const Palette& dark = pair[1];
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
  EXPECT_EQ(hex(light.bg_canvas), "#FFFFFFFF");
  EXPECT_EQ(hex(dark.bg_canvas), "#17181AFF");
  EXPECT_EQ(hex(light.accent), "#007AFFFF");
  EXPECT_EQ(hex(dark.accent), "#0A84FFFF");
  EXPECT_EQ(hex(dark.focus_ring), "#0A84FF73");
  EXPECT_EQ(hex(light.accent_bg), "#007AFF1F");
  EXPECT_EQ(hex(light.up_bg), "#D1343A1A");
  EXPECT_EQ(hex(dark.data_primary_fill), "#3987E53D");
  EXPECT_EQ(hex(light.axis), "#D6D6DAFF");
  // The defaulted operator== compares floats exactly, so each parsed value must equal the literal
  // bit for bit.
  EXPECT_EQ(light.shadow_sm, (ShadowToken{1, 2, 0.06f}));
  EXPECT_EQ(dark.shadow_md, (ShadowToken{6, 16, 0.5f}));
  EXPECT_EQ(hex(light.context_parts[5]), "#4A3AA7FF");
  EXPECT_EQ(hex(dark.token_parts[3]), "#45474DFF");
}

// Indexing by Agent enumerators checks that each entry lands in its agent's slot, whatever order
// the file lists them in; one agent's light and dark colours differ here.
TEST(TokenPalettes, AgentsLandInAgentOrder) {
  // The file lists them claude, codex, opencode, pi, grok, kimi, ...
  using lumivore_core::model::Agent;
  const Palette& light = token_palettes()[0];
  const Palette& dark = token_palettes()[1];
  EXPECT_EQ(hex(light.agents[Agent::Claude]), "#D97757FF");
  EXPECT_EQ(hex(light.agents[Agent::Cursor]), "#97568CFF");
  EXPECT_EQ(hex(light.agents[Agent::Kimi]), "#1576B0FF");
  EXPECT_EQ(hex(light.agents[Agent::Omp]), "#6F7F12FF");
  EXPECT_EQ(hex(light.agents[Agent::Grok]), "#141417FF");
  EXPECT_EQ(hex(dark.agents[Agent::Grok]), "#E4E4E7FF");
  EXPECT_EQ(hex(dark.agents[Agent::WorkBuddy]), "#84CC16FF");
}

TEST(TokenPalettes, ShippedFileGroups) {
  const json tokens = json::parse(design_tokens_text());
  const struct {
    const char* group;
    std::size_t count;
  } groups[] = {{"color", 53}, {"agent", 12}, {"context_part", 7}, {"token_part", 4}, {"shadow", 2}};
  for (const auto& g : groups) EXPECT_EQ(tokens.at(g.group).size(), g.count) << g.group;
  // nlohmann::json sorts keys, so the members' order is read off the text.
  const std::string_view text = design_tokens_text();
  // Each top-level name's first position in the raw text must rise in turn, since find takes the
  // first occurrence.
  std::size_t last = 0;
  for (const char* member : {"\"$comment\"", "\"version\"", "\"color\"", "\"agent\"", "\"context_part\"",
                             "\"token_part\"", "\"shadow\"", "\"radius\"", "\"space\"", "\"type\"", "\"layout\""}) {
    const std::size_t at = text.find(member);
    ASSERT_NE(at, std::string_view::npos) << member;
    EXPECT_GT(at, last) << member;
    last = at;
  }
  EXPECT_EQ(tokens.at("type").at("mono").at("family"), "monospace");
  // The colour table in the file follows the palette's order.
  const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(text);
  std::size_t i = 0;
  for (const auto& [name, value] : in_order.at("color").items()) {
    ASSERT_LT(i, kColorTokens.size());
    EXPECT_EQ(name, kColorTokens[i++].name);
  }
}

// The shipped file with one member changed (or removed, with a null value).
std::string edited_tokens(const json::json_pointer& where, const json& value) {
  json tokens = json::parse(design_tokens_text());
  // A null value erases the pointed member from its parent; any other value is assigned, creating
  // the member if absent.
  if (value.is_null()) {
    tokens[where.parent_pointer()].erase(where.back());
  } else {
    tokens[where] = value;
  }
  return tokens.dump();
}

// Each edit breaks one token: an absent or non-string member gives its full path, an unreadable
// colour in the color group gives "bad color name = text", and in accent, agent, context_part and
// token_part the outer message is that context alone. Removing a whole agent reports its light
// mode.
TEST(TokenPalettes, FaultsNameWhatIsWrong) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {edited_tokens(json::json_pointer("/color/divider/dark"), nullptr), "design-tokens.json: color.divider.dark"},
      {edited_tokens(json::json_pointer("/color/bg_hover/light"), "#12345"),
       "design-tokens.json: bad color bg_hover = #12345"},
      {edited_tokens(json::json_pointer("/color/accent/dark"), "blue"), "accent"},
      {edited_tokens(json::json_pointer("/agent/kimi/light"), "accent @ 10%"), "agent color"},
      {edited_tokens(json::json_pointer("/context_part/user/dark"), "#+12345"), "context part color"},
      {edited_tokens(json::json_pointer("/token_part/output/light"), "#12"), "token part color"},
      {edited_tokens(json::json_pointer("/shadow/md/dark"), 3), "design-tokens.json: shadow.md.dark"},
      {edited_tokens(json::json_pointer("/agent/omp"), nullptr), "design-tokens.json: agent.omp.light"},
  };
  for (const auto& c : cases) {
    const auto r = palettes_from_text(c.text);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().to_string(), c.message);
  }
  // Truncated JSON: the outermost context is the file name and the root cause carries the parser's
  // "parse error" text.
  const auto not_json = palettes_from_text("{\"color\": ");
  ASSERT_FALSE(not_json);
  EXPECT_EQ(not_json.error().outermost(), "design-tokens.json");
  EXPECT_NE(not_json.error().root_cause().find("parse error"), std::string::npos);
}

TEST(WithOverrides, Accent) {
  const Palette& light = token_palettes()[0];
  const Palette& dark = token_palettes()[1];
  const Rgba red = *parse_hex_color("#FF0000");
  for (const Palette* p : {&light, &dark}) {
    // link equals the new accent, while focus_ring and accent_bg take it at 45% and 12% alpha
    // (FF0000 at 0.45 gives byte 73).
    const Palette red_palette = p->with_overrides(red, false);
    EXPECT_EQ(hex(red_palette.accent), "#FF0000FF");
    EXPECT_EQ(hex(red_palette.link), "#FF0000FF");
    EXPECT_FLOAT_EQ(red_palette.focus_ring.a, 0.45f);
    EXPECT_EQ(hex(red_palette.focus_ring), "#FF000073");
    EXPECT_FLOAT_EQ(red_palette.accent_bg.a, 0.12f);
  }
  // The hover darkens in light mode (FF to D6) and lightens in dark mode; green 0 blended with
  // white at 0.19 gives 48.45, byte 30.
  EXPECT_EQ(hex(light.with_overrides(red, false).accent_hover), "#D60000FF");
  EXPECT_EQ(hex(dark.with_overrides(red, false).accent_hover), "#FF3030FF");

  const Rgba apple_blue = *parse_hex_color("#007AFF");
  // The light file's own accent is within 0.01 in every channel, so nothing changes; the dark
  // palette's accent differs, so it is replaced.
  EXPECT_EQ(light.with_overrides(apple_blue, false), light);
  const Palette dark_blue = dark.with_overrides(apple_blue, false);
  EXPECT_EQ(hex(dark_blue.accent), "#007AFFFF");
  // Dark hover is white at 0.19 over the accent: 7A is 122, and 122 * 0.81 + 48.45 = 147.3, byte
  // 93.
  EXPECT_EQ(hex(dark_blue.accent_hover), hex(blend(apple_blue, Rgba{1, 1, 1, 0.19f})));
  EXPECT_EQ(hex(dark_blue.accent_hover), "#3093FFFF");
  // No accent and no contrast leave both palettes exactly equal to the file's.
  EXPECT_EQ(light.with_overrides(std::nullopt, false), light);
  EXPECT_EQ(dark.with_overrides(std::nullopt, false), dark);
}

TEST(WithOverrides, Contrast) {
  // With contrast, text_muted and text_faint read darker and border takes the value shown;
  // text_secondary reads the same as the new text_muted.
  const Palette high = token_palettes()[0].with_overrides(std::nullopt, true);
  EXPECT_EQ(hex(high.text_faint), "#6B6E75FF");
  EXPECT_EQ(hex(high.text_muted), "#45474DFF");
  EXPECT_EQ(hex(high.border), "#D6D6DAFF");
  EXPECT_EQ(hex(high.text_secondary), "#45474DFF");
}

TEST(Blend, Ends) {
  const Rgba base{0.2f, 0.4f, 0.6f, 0.5f};
  // An overlay alpha of 1 replaces the base entirely, and 0 or a negative alpha leaves it
  // untouched.
  EXPECT_EQ(blend(base, Rgba{1, 1, 1, 1}), (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(blend(base, Rgba{1, 1, 1, 0}), base);
  EXPECT_EQ(blend(base, Rgba{1, 1, 1, -2}), base);
  // Half-transparent black moves red halfway from 0.2 towards 0, giving 0.1.
  const Rgba half = blend(base, Rgba{0, 0, 0, 0.5f});
  EXPECT_FLOAT_EQ(half.r, 0.1f);
  EXPECT_FLOAT_EQ(half.a, 0.5f);
}

}  // namespace
}  // namespace lumivore::theme
