// The button's rules without a display: sizes, colours by kind, tooltip.
#include <gtest/gtest.h>

#include "controls/button_look.h"
#include "testing/theme_colours.h"
#include "theme/theme.h"
#include "theme/views_theme_document.h"

namespace lumivore::controls {
namespace {

using lumivore::testing::token;

// Each row lists the plan flags, then the expected height, font size, icon size, padding and
// square.
TEST(ButtonLook, SizesBySmallLargeAndLabel) {
  const struct {
    bool small, large, has_label, icon_only;
    ButtonMetrics metrics;
  } cases[] = {
      {false, false, true, false, {26, 12, 16, 10, false}},
      {true, false, true, false, {22, 11, 14, 8, false}},
      {false, true, true, false, {36, 13, 16, 16, false}},
      {true, true, true, false, {22, 11, 14, 8, false}},  // small wins
      {false, false, false, false, {26, 12, 16, 0, true}},  // no label: square
      {false, true, true, true, {36, 13, 16, 0, true}},     // icon only: square
  };
  for (const auto& c : cases) {
    ButtonPlan plan;
    // The comma operator chains the assignments into one statement. Kind stays at its ghost
    // default, which button_metrics does not read.
    plan.small = c.small, plan.large = c.large, plan.has_label = c.has_label, plan.icon_only = c.icon_only;
    // Streaming the four flags identifies which row failed.
    EXPECT_EQ(button_metrics(plan), c.metrics) << c.small << c.large << c.has_label << c.icon_only;
  }
}

// Every case runs against each palette the theme offers, so expectations are written as palette
// tokens rather than fixed colours.
TEST(ButtonLook, ColoursByKindSelectionAndSuccessInBothPalettes) {
  for (const theme::Palette& p : theme::Theme::instance().palettes()) {
    // Read straight from the views theme, so primary's pressed colour is checked against that
    // theme's own entry.
    QColor pressed_primary;
    for (const auto& entry : theme::views_theme_colors(p))
      if (entry.key == "primary.active.background") pressed_primary = token(entry.color);
    const QColor white(Qt::white), none(Qt::transparent);
    // Kind 7 shows that an unknown kind falls back to ghost. Kind 1 selected shows that selection
    // changes only the icon outside the ghost kind. The success row shows that hover text stays
    // white.
    const struct {
      int kind;
      bool selected, success;
      ButtonColors colors;
    } cases[] = {
        {0, false, false, {token(p.accent), white, white, none, token(p.accent_hover), white, pressed_primary}},
        {1, false, false,
         {token(p.bg_raised), token(p.text), token(p.text), token(p.border), token(p.bg_hover), token(p.text),
          token(p.bg_pressed)}},
        {2, false, false,
         {none, token(p.text_secondary), token(p.text_secondary), none, token(p.bg_hover), token(p.text),
          token(p.bg_pressed)}},
        {7, false, false,
         {none, token(p.text_secondary), token(p.text_secondary), none, token(p.bg_hover), token(p.text),
          token(p.bg_pressed)}},
        {2, true, false,
         {token(p.bg_selected), token(p.text), token(p.ink), none, token(p.bg_selected), token(p.text),
          token(p.bg_pressed)}},
        {0, false, true, {token(p.accent), token(p.success), token(p.success), none, token(p.accent_hover), white,
                          pressed_primary}},
        {1, true, false,
         {token(p.bg_raised), token(p.text), token(p.ink), token(p.border), token(p.bg_hover), token(p.text),
          token(p.bg_pressed)}},
    };
    for (const auto& c : cases) {
      ButtonPlan plan;
      // A label is set for every case, but colours do not depend on it.
      plan.kind = c.kind, plan.selected = c.selected, plan.success = c.success, plan.has_label = true;
      EXPECT_EQ(button_colors(plan, p), c.colors) << "kind " << c.kind << " selected " << c.selected
                                                  << " success " << c.success << " dark " << p.dark;
    }
  }
}

TEST(ButtonLook, TooltipAndIconName) {
  EXPECT_EQ(button_tooltip("复制链接", "复制", true), "复制链接");
  EXPECT_EQ(button_tooltip("", "复制", true), "复制");
  EXPECT_EQ(button_tooltip("", "复制", false), "");
  // With no tooltip and no label there is nothing to show, even for an icon-only button.
  EXPECT_EQ(button_tooltip("", "", true), "");
  EXPECT_EQ(icon_name("icons/chevron-down.svg"), "chevron-down");
  EXPECT_EQ(icon_name("chevron-down"), "chevron-down");
}

}  // namespace
}  // namespace lumivore::controls
