/*
 * Checks hex conversion and the views configuration against the light and dark token palettes. It
 * covers spot values per mode, names and member order, the format of every colour string, and that
 * an accent override reaches each accent-derived colour.
 */
#include "theme/views_theme_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "theme/token_palettes.h"

namespace lumivore::theme {
namespace {

// Indices 0 and 1 of token_palettes are taken as light and dark; the name test confirms this
// through the mode strings.
const Palette& light() { return token_palettes()[0]; }
const Palette& dark() { return token_palettes()[1]; }

// Covers rounding, clamping of out-of-range channels on both sides, and NaN; for example, 0.28 of
// 255 is 71.4, which rounds to 71, written 47.
TEST(HexRgba, RoundsHalvesAwayAndClamps) {
  const struct {
    Rgba color;
    const char* want;
  } cases[] = {
      {{1, 1, 1, 1}, "#FFFFFFFF"},
      {{0, 0, 0, 0.28f}, "#00000047"},
      {{0.5f, 0, 0, 1}, "#800000FF"},  // 127.5 -> 128
      {{2, -1, 0, 5}, "#FF0000FF"},
      {{std::nanf(""), 0, 0, 1}, "#000000FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_rgba(c.color), c.want);
}

// Pins exact hex strings from the real palettes, so a change to a palette or to the mapping shows
// up here by key.
TEST(ViewsThemeConfig, FileValues) {
  const nlohmann::ordered_json l = views_theme_config(light());
  const nlohmann::ordered_json d = views_theme_config(dark());
  const struct {
    const nlohmann::ordered_json* doc;
    const char* key;
    const char* want;
  } cases[] = {
      {&l, "background", "#FFFFFFFF"},
      {&l, "selection.background", "#007AFF4D"},
      {&l, "primary.active.background", "#005EC5FF"},
      {&l, "scrollbar.background", "#FFFFFF00"},
      {&l, "scrollbar.thumb.background", "#86898F99"},
      {&l, "overlay", "#00000047"},
      {&l, "primary.foreground", "#FFFFFFFF"},
      {&d, "background", "#17181AFF"},
      {&d, "primary.active.background", "#368FEBFF"},
      {&d, "overlay", "#00000080"},
      {&d, "table.row.border", "#222326FF"},
  };
  // at throws for a missing key, which fails the test with an exception instead of a mismatch.
  for (const auto& c : cases) EXPECT_EQ(c.doc->at("colors").at(c.key), c.want) << c.key;
}

TEST(ViewsThemeConfig, NamesModesAndMemberOrder) {
  const nlohmann::ordered_json l = views_theme_config(light());
  const nlohmann::ordered_json d = views_theme_config(dark());
  EXPECT_EQ(l.at("name"), "Lumivore Light");
  EXPECT_EQ(l.at("mode"), "light");
  EXPECT_EQ(d.at("name"), "Lumivore Dark");
  EXPECT_EQ(d.at("mode"), "dark");
  std::vector<std::string> top;
  for (const auto& [key, value] : l.items()) top.push_back(key);
  EXPECT_EQ(top, (std::vector<std::string>{"name", "mode", "font.size", "radius", "radius.lg", "shadow", "colors"}));
  EXPECT_EQ(l.at("font.size"), 16);
  EXPECT_EQ(l.at("radius"), 6);
  EXPECT_EQ(l.at("radius.lg"), 8);
  EXPECT_EQ(l.at("shadow"), false);

  const auto& colors = l.at("colors");
  ASSERT_EQ(colors.size(), 87u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : colors.items()) {
    keys.push_back(key);
    ASSERT_TRUE(value.is_string());
    const std::string text = value.get<std::string>();
    // Each colour must be nine characters of '#' and upper-case hex digits, the hex_rgba form.
    EXPECT_EQ(text.size(), 9u) << key;
    EXPECT_EQ(text.find_first_not_of("#0123456789ABCDEF"), std::string::npos) << key;
  }
  // Spot positions tie the document order to the slot numbers the QML getters use.
  EXPECT_EQ(keys.front(), "background");
  EXPECT_EQ(keys[15], "primary.active.background");
  EXPECT_EQ(keys[38], "table.row.border");
  EXPECT_EQ(keys[67], "selection.background");
  EXPECT_EQ(keys[75], "chart.1");
  EXPECT_EQ(keys.back(), "overlay");
  // A set of the same size proves that no key repeats.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 87u);
}

// with_overrides is called with a red accent and false; every accent-fed key must then read opaque
// red in both modes.
TEST(ViewsThemeConfig, AccentOverrideReachesEveryAccentMember) {
  const Rgba red = *parse_hex_color("#FF0000");
  for (const Palette* base : {&light(), &dark()}) {
    const Palette p = base->with_overrides(red, false);
    const auto colors = views_theme_config(p).at("colors");
    for (const char* key : {"caret", "primary.background", "sidebar.primary.background", "progress.bar.background",
                            "base.blue", "link", "link.hover", "link.active"}) {
      EXPECT_EQ(colors.at(key), "#FF0000FF") << key;
    }
    // Translucent accent members keep the red channels, each with its own alpha.
    EXPECT_EQ(colors.at("ring"), "#FF000073");
    EXPECT_EQ(colors.at("selection.background"), "#FF00004D");
    EXPECT_EQ(colors.at("drag.border"), "#FF0000A6");
    EXPECT_EQ(colors.at("drop_target.background"), "#FF000033");
    EXPECT_EQ(colors.at("primary.hover.background"), hex_rgba(p.accent_hover));
    EXPECT_EQ(colors.at("primary.active.background"), hex_rgba(blend(p.accent_hover, Rgba{0, 0, 0, 0.08f})));
    // Confirms the hover colour is recomputed from the override rather than kept from the base
    // palette.
    EXPECT_NE(colors.at("primary.hover.background"), views_theme_config(*base).at("colors").at("primary.hover.background"));
  }
}

}  // namespace
}  // namespace lumivore::theme
