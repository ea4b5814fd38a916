// Pill colours by tone in both palettes; every tone above 6 is Outline.
#include <gtest/gtest.h>

#include "controls/pill_look.h"
#include "testing/theme_colours.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using lumivore::testing::token;

// The same table runs against every palette the theme holds, so a token wrong in only one palette
// fails.
TEST(PillLook, TonesInBothPalettes) {
  for (const theme::Palette& p : theme::Theme::instance().palettes()) {
    const QColor none(Qt::transparent);
    const PillColors outline{token(p.text_muted), none, token(p.border)};
    const struct {
      int tone;
      PillColors colors;
    } cases[] = {
        {0, {token(p.text_secondary), token(p.bg_subtle), none}},
        {1, {token(p.text), token(p.hit_bg), none}},
        {2, {token(p.ai_text), token(p.ai_bg), token(p.ai_border)}},
        {3, {token(p.warning), token(p.warning_bg), none}},
        {4, {token(p.danger), token(p.danger_bg), none}},
        {5, {token(p.success), token(p.success_bg), none}},
        {6, outline},
        {7, outline},
        {255, outline},
    };
    // Tones 7 and 255 check the default branch past 6. The message names both the tone and the
    // palette, so a failure shows which pair broke.
    for (const auto& c : cases) EXPECT_EQ(pill_colors(c.tone, p), c.colors) << c.tone << " dark " << p.dark;
  }
}

}  // namespace
}  // namespace lumivore::controls
