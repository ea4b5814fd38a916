// The shared hover and pressed looks: each style changes only its own
// properties, only while hovered or pressed, with the palette's tokens.
#include <gtest/gtest.h>

#include <QVariant>

#include "style/state_style.h"
#include "testing/theme_colours.h"
#include "theme/theme.h"

namespace lumivore::style {
namespace {

using lumivore::testing::token;
using Hover = StateStyle::Hover;
using Pressed = StateStyle::Pressed;

// For every Hover value, the look must equal the base while not hovered, and equal the base with
// only that style's fields changed while hovered.
TEST(StateStyle, EachHoverStyleChangesItsPropertiesOnlyWhileHovered) {
  const theme::Palette& p = theme::Theme::instance().palette();
  // The base border is opaque and 1 px wide, so the border styles visibly replace it and
  // InkBorder's width change from 1 to 1.5 is observable.
  const Look base{QColor("#101010"), QColor("#202020"), QColor("#303030"), 1, false};
  const GivenColors given{QColor("#400000"), QColor("#004000"), QColor(0, 0, 255, 200), QColor("#000040")};
  // Copies the base and applies one edit, so each case spells out only the fields its style
  // changes.
  auto with = [&](auto change) {
    Look look = base;
    change(look);
    return look;
  };
  // The expected faded border repeats shown_look's arithmetic. An alpha of 200 becomes 200/255 ×
  // 0.7, about 0.549, with the blue unchanged.
  QColor faded(0, 0, 255);
  faded.setAlphaF(200 / 255.0f * 0.7f);
  const struct {
    Hover hover;
    Look hovered;
  } cases[] = {
      {Hover::None, base},
      {Hover::Bg, with([&](Look& l) { l.background = token(p.bg_hover); })},
      {Hover::BgText, with([&](Look& l) { l.background = token(p.bg_hover), l.text = token(p.text); })},
      {Hover::Underline, with([&](Look& l) { l.underline = true; })},
      {Hover::Text, with([&](Look& l) { l.text = token(p.text); })},
      {Hover::BorderFaded, with([&](Look& l) { l.border = faded; })},
      {Hover::BorderStrong, with([&](Look& l) { l.border = token(p.border_strong); })},
      {Hover::Given, with([&](Look& l) { l.background = QColor("#400000"), l.text = QColor("#004000"); })},
      {Hover::BgAlt, with([&](Look& l) { l.background = token(p.bg_subtle); })},
      {Hover::InkBorder, with([&](Look& l) { l.border = token(p.ink), l.border_width = 1.5; })},
  };
  for (const auto& c : cases) {
    // Prints the enum's integer, so a failure names its case.
    SCOPED_TRACE(static_cast<int>(c.hover));
    // Pressed::None and not pressed keep the pressed branch out, so only the hover style is under
    // test.
    EXPECT_EQ(shown_look(base, c.hover, Pressed::None, false, false, p, given), base);
    EXPECT_EQ(shown_look(base, c.hover, Pressed::None, true, false, p, given), c.hovered);
  }
}

// With Given hover and Given pressed, the background comes from pressed but the text stays the
// hover's given text. Palette pressed gives bg_pressed over Bg hover. Pressed::None keeps the
// hover background. With neither state set, the base returns even though a pressed style is
// chosen.
TEST(StateStyle, PressedStylesLieOverTheHoverOne) {
  const theme::Palette& p = theme::Theme::instance().palette();
  const Look base{QColor("#101010"), QColor("#202020"), Qt::transparent, 0, false};
  const GivenColors given{QColor("#400000"), QColor("#004000"), {}, QColor("#000040")};
  EXPECT_EQ(shown_look(base, Hover::Given, Pressed::Given, true, true, p, given).background, QColor("#000040"));
  EXPECT_EQ(shown_look(base, Hover::Given, Pressed::Given, true, true, p, given).text, QColor("#004000"));
  EXPECT_EQ(shown_look(base, Hover::Bg, Pressed::Palette, true, true, p, given).background, token(p.bg_pressed));
  EXPECT_EQ(shown_look(base, Hover::Bg, Pressed::None, true, true, p, given).background, token(p.bg_hover));
  EXPECT_EQ(shown_look(base, Hover::None, Pressed::Palette, false, false, p, given), base);
}

// Drives the QObject through its QML property names, as a binding would.
TEST(StateStyle, TheObjectFollowsItsInputs) {
  StateStyle style;
  style.setProperty("hover", QVariant::fromValue(Hover::Bg));
  style.setProperty("background", QColor("#123456"));
  EXPECT_EQ(style.shown_background(), QColor("#123456"));
  int changes = 0;
  // Connected after the setup writes, so only the hovered change is counted.
  QObject::connect(&style, &StateStyle::changed, [&] { ++changes; });
  style.setProperty("hovered", true);
  // One write to a MEMBER property with a NOTIFY signal gives exactly one changed emission.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(style.shown_background(), token(theme::Theme::instance().palette().bg_hover));
}

}  // namespace
}  // namespace lumivore::style
