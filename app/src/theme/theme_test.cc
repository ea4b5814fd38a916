/*
 * Tests the Theme against a fake desktop settings object. It covers how light or dark is picked
 * from LUMIVORE_APPEARANCE, the desktop's answer and how long that answer takes. It covers how
 * reduced motion, contrast and accent come from the environment or the desktop, and that desktop
 * changes and refresh emit signals only on a real change. It also checks that every colour token
 * and every ViewsTheme colour is a read-only property. The fixture's constructor clears the four
 * LUMIVORE variables, so the host's environment cannot leak into any case.
 */
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPalette>
#include <QSignalSpy>

#include <memory>

#include "model/agent.h"
#include "testing/temp_env.h"
#include "theme/fake_desktop_settings.h"
#include "theme/views_theme.h"

namespace lumivore::theme {
namespace {

using lumivore_core::testing::ScopedEnv;

// Upper-case #AARRGGBB, so expectations compare as strings with alpha included: opaque white is
// "#FFFFFFFF".
std::string hex(const QColor& c) { return c.name(QColor::HexArgb).toUpper().toStdString(); }

// A desktop answer that sets only the dark flag and leaves every other field at its default.
DesktopAppearance scheme(bool dark) {
  DesktopAppearance a;
  a.dark = dark;
  return a;
}

class ThemeTest : public ::testing::Test {
 protected:
  ThemeTest() {
    for (const char* name : {"LUMIVORE_APPEARANCE", "LUMIVORE_ACCENT", "LUMIVORE_CONTRAST", "LUMIVORE_REDUCE_MOTION"})
      env_.unset(name);
  }

  // A theme over a fake desktop that answers `answer`; the fake stays
  // reachable through `desktop_`.
  std::unique_ptr<Theme> make(std::optional<DesktopAppearance> answer,
                              std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    // The Theme takes ownership of the fake, but the raw pointer lets a test change its answer or
    // fire a change afterwards. Each call overwrites `desktop_`, so it points at the fake of the
    // most recent theme, and only while that theme lives.
    auto desktop = std::make_unique<FakeDesktopSettings>();
    desktop->answer = answer;
    desktop->delay = delay;
    desktop_ = desktop.get();
    return std::make_unique<Theme>(std::move(desktop));
  }

  ScopedEnv env_;
  FakeDesktopSettings* desktop_ = nullptr;
};

// Without a scheme the platform palette decides; offscreen it is light.
bool platform_dark() { return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5; }

// An absent answer and a default-constructed one both expect the platform mode. A 499 ms delay is
// within kDesktopTimeout (500 ms) and counts, while 501 ms is past it and falls back. An explicit
// "light" or "dark" beats the desktop. "Dark" is not matched, so it follows the desktop.
TEST_F(ThemeTest, ModeFromEnvironmentAndDesktop) {
  using std::chrono::milliseconds;
  const struct {
    const char* appearance;  // nullptr: unset
    std::optional<DesktopAppearance> answer;
    milliseconds delay;
    bool dark;
  } cases[] = {
      {nullptr, scheme(true), milliseconds(0), true},
      {nullptr, scheme(false), milliseconds(0), false},
      {nullptr, std::nullopt, milliseconds(0), platform_dark()},
      {nullptr, DesktopAppearance{}, milliseconds(0), platform_dark()},
      {nullptr, scheme(true), milliseconds(499), true},
      {nullptr, scheme(true), milliseconds(501), platform_dark()},
      {"dark", scheme(false), milliseconds(0), true},
      {"dark", std::nullopt, milliseconds(0), true},
      {"light", scheme(true), milliseconds(0), false},
      {"Dark", scheme(true), milliseconds(0), true},   // not "dark": the system's
      {"Dark", scheme(false), milliseconds(0), false},
  };
  for (const auto& c : cases) {
    if (c.appearance) {
      env_.set("LUMIVORE_APPEARANCE", c.appearance);
    } else {
      env_.unset("LUMIVORE_APPEARANCE");
    }
    const auto theme = make(c.answer, c.delay);
    const std::string label = std::string(c.appearance ? c.appearance : "unset") + " delay " +
                              std::to_string(c.delay.count());
    EXPECT_EQ(theme->dark(), c.dark) << label;
    EXPECT_EQ(theme->palette().dark, c.dark) << label;
    // bg_canvas proves the palette in use switched, not just the flag: #FF17181A in dark,
    // #FFFFFFFF in light.
    EXPECT_EQ(hex(theme->bg_canvas()), c.dark ? "#FF17181A" : "#FFFFFFFF") << label;
  }
}

// A variable that is set overrides the desktop, and only "1" turns it on. "0", "true", "yes" and
// the empty string all mean off, even when the desktop says on. An unset variable defers to the
// desktop.
TEST_F(ThemeTest, ReducedMotionAndContrast) {
  DesktopAppearance still;
  still.reduce_motion = true;
  still.contrast = true;
  const struct {
    const char* reduce;  // nullptr: unset
    const char* contrast;
    std::optional<DesktopAppearance> answer;
    bool want_reduce;
    bool want_contrast;
  } cases[] = {
      {nullptr, nullptr, still, true, true},
      {nullptr, nullptr, std::nullopt, false, false},
      {nullptr, nullptr, DesktopAppearance{}, false, false},
      {"1", "1", DesktopAppearance{}, true, true},
      {"0", "0", still, false, false},
      {"true", "yes", still, false, false},
      {"", "", still, false, false},
  };
  for (const auto& c : cases) {
    c.reduce ? (void)env_.set("LUMIVORE_REDUCE_MOTION", c.reduce) : (void)env_.unset("LUMIVORE_REDUCE_MOTION");
    c.contrast ? (void)env_.set("LUMIVORE_CONTRAST", c.contrast) : (void)env_.unset("LUMIVORE_CONTRAST");
    const auto theme = make(c.answer);
    EXPECT_EQ(theme->reduce_motion(), c.want_reduce) << (c.reduce ? c.reduce : "unset");
    EXPECT_EQ(theme->contrast(), c.want_contrast) << (c.contrast ? c.contrast : "unset");
    // Contrast changes the palette itself: text_faint goes from #FF86898F to #FF6B6E75.
    EXPECT_EQ(hex(theme->text_faint()), c.want_contrast ? "#FF6B6E75" : "#FF86898F");
  }
}

// An accent from the environment wins over the desktop's green.
TEST_F(ThemeTest, AccentFromEnvironmentOrDesktop) {
  DesktopAppearance green;
  green.accent = Rgba{0, 1, 0, 1};
  {
    env_.set("LUMIVORE_ACCENT", "#FF0000");
    const auto theme = make(green);
    EXPECT_EQ(hex(theme->accent()), "#FFFF0000");
    // The hover shade is derived from the override rather than taken unchanged from the token
    // file.
    EXPECT_EQ(hex_rgba(theme->palettes()[0].accent_hover), "#D60000FF");
  }
  {
    env_.unset("LUMIVORE_ACCENT");
    const auto theme = make(green);
    EXPECT_EQ(hex(theme->accent()), "#FF00FF00");
    // Without an environment accent the desktop's green is used, and link follows the accent as
    // well.
    EXPECT_EQ(hex(theme->link()), "#FF00FF00");
  }
  {
    // Not a colour: no override, and the desktop's accent is not consulted.
    env_.set("LUMIVORE_ACCENT", "red");
    // Fixing contrast, motion and appearance as well leaves nothing for the desktop to decide,
    // which is what allows `reads` to be expected as zero.
    env_.set("LUMIVORE_CONTRAST", "0");
    env_.set("LUMIVORE_REDUCE_MOTION", "0");
    env_.set("LUMIVORE_APPEARANCE", "light");
    const auto theme = make(green);
    EXPECT_EQ(desktop_->reads, 0);
    EXPECT_FALSE(theme->accent_override());
    // An unparsable override leaves both palettes equal to the compiled-in token palettes.
    EXPECT_EQ(theme->palettes(), token_palettes());
  }
}

// A desktop change is applied from the event loop, not inside change(). A repeated identical
// answer emits nothing. Under a forced appearance, a change moves neither the mode nor
// darkChanged.
TEST_F(ThemeTest, SettingChangedFollowsTheSystemOnly) {
  const auto theme = make(scheme(false));
  QSignalSpy dark_spy(theme.get(), &Theme::darkChanged);
  QSignalSpy palette_spy(theme.get(), &Theme::paletteChanged);
  desktop_->change(scheme(true));
  EXPECT_FALSE(theme->dark());  // queued: after the current handler
  QCoreApplication::processEvents();
  EXPECT_TRUE(theme->dark());
  EXPECT_EQ(dark_spy.count(), 1);
  // Switching mode also emits paletteChanged, since every colour property reads the current mode's
  // palette.
  EXPECT_EQ(palette_spy.count(), 1);
  desktop_->change(scheme(true));
  QCoreApplication::processEvents();
  EXPECT_EQ(dark_spy.count(), 1);
  EXPECT_EQ(palette_spy.count(), 1);

  env_.set("LUMIVORE_APPEARANCE", "dark");
  // make() replaces `desktop_`, so the change below reaches the forced theme's fake, not the first
  // theme's.
  const auto forced = make(scheme(true));
  QSignalSpy forced_spy(forced.get(), &Theme::darkChanged);
  desktop_->change(scheme(false));
  QCoreApplication::processEvents();
  EXPECT_TRUE(forced->dark());
  EXPECT_EQ(forced_spy.count(), 0);
}

// refresh with an unchanged answer emits nothing, and an accent change emits one paletteChanged. A
// reduced-motion change emits only reduceMotionChanged, because motion is not part of the
// palettes.
TEST_F(ThemeTest, RefreshReplacesPalettesOnlyOnChange) {
  const auto theme = make(DesktopAppearance{});
  QSignalSpy palette_spy(theme.get(), &Theme::paletteChanged);
  QSignalSpy motion_spy(theme.get(), &Theme::reduceMotionChanged);
  theme->refresh();
  EXPECT_EQ(palette_spy.count(), 0);

  DesktopAppearance red;
  red.accent = Rgba{1, 0, 0, 1};
  desktop_->answer = red;
  theme->refresh();
  EXPECT_EQ(palette_spy.count(), 1);
  EXPECT_EQ(hex(theme->accent()), "#FFFF0000");
  theme->refresh();
  EXPECT_EQ(palette_spy.count(), 1);

  red.reduce_motion = true;
  desktop_->answer = red;
  theme->refresh();
  EXPECT_EQ(palette_spy.count(), 1);
  EXPECT_EQ(motion_spy.count(), 1);
  EXPECT_TRUE(theme->reduce_motion());
}

// Out-of-range indexes give transparent colours: 12 and -1 for the twelve agents, and 4 for the
// four token parts. Index 6 is still the last valid context part. Shadow values and agent colours
// differ between light and dark.
TEST_F(ThemeTest, AgentAndPartColours) {
  using lumivore_core::model::Agent;
  const auto light = make(scheme(false));
  EXPECT_EQ(hex(light->agentColor(Agent::Claude)), "#FFD97757");
  EXPECT_EQ(hex(light->agentColor(Agent::Grok)), "#FF141417");
  EXPECT_EQ(light->agentColor(12).alpha(), 0);
  EXPECT_EQ(light->agentColor(-1).alpha(), 0);
  EXPECT_EQ(hex(light->contextPartColor(6)), "#FF3D8FA6");
  EXPECT_EQ(hex(light->tokenPartColor(0)), "#FF1F5FB0");
  EXPECT_EQ(light->tokenPartColor(4).alpha(), 0);
  EXPECT_FLOAT_EQ(light->shadow_md_y(), 6);
  EXPECT_FLOAT_EQ(light->shadow_md_blur(), 16);
  EXPECT_FLOAT_EQ(light->shadow_md_alpha(), 0.1f);
  const auto dark = make(scheme(true));
  EXPECT_FLOAT_EQ(dark->shadow_sm_alpha(), 0.4f);
  EXPECT_EQ(hex(dark->agentColor(Agent::Grok)), "#FFE4E4E7");
  EXPECT_EQ(hex(dark->contextPartColor(0)), "#FF5B5E64");
}

// A token added to kColorTokens without a matching Q_PROPERTY fails here. Each token must be a
// same-named, read-only QColor property that notifies through paletteChanged and reads its palette
// field.
TEST_F(ThemeTest, EveryTokenIsAPropertyOnTheOneSignal) {
  const auto theme = make(scheme(false));
  const QMetaObject* meta = theme->metaObject();
  const QMetaMethod signal = QMetaMethod::fromSignal(&Theme::paletteChanged);
  for (const ColorTokenName& token : kColorTokens) {
    const int index = meta->indexOfProperty(std::string(token.name).c_str());
    ASSERT_GE(index, 0) << token.name;
    const QMetaProperty property = meta->property(index);
    EXPECT_EQ(property.metaType(), QMetaType::fromType<QColor>()) << token.name;
    EXPECT_EQ(property.notifySignal(), signal) << token.name;
    EXPECT_FALSE(property.isWritable()) << token.name;
    EXPECT_EQ(property.read(theme.get()).value<QColor>(), Theme::to_qcolor(theme->palette().*token.field));
  }
}

// ViewsTheme's colour properties must sit contiguously from "background", in the order
// views_theme_colors returns them.
TEST_F(ThemeTest, ViewsThemeServesTheCurrentDocument) {
  const auto theme = make(scheme(false));
  ViewsTheme views(*theme);
  const QMetaObject* meta = views.metaObject();
  const ViewsColors colors = views_theme_colors(theme->palette());
  // The 87 colours follow name and mode, in document order.
  const int first = meta->indexOfProperty("background");
  ASSERT_GE(first, 0);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    QString key = QString::fromUtf8(colors[i].key.data(), static_cast<qsizetype>(colors[i].key.size()));
    // Property names cannot hold dots, so each key's dots become underscores.
    key.replace('.', '_');
    const QMetaProperty property = meta->property(first + static_cast<int>(i));
    EXPECT_EQ(QString::fromLatin1(property.name()), key);
    EXPECT_EQ(property.read(&views).value<QColor>(), Theme::to_qcolor(colors[i].color)) << key.toStdString();
  }
  EXPECT_EQ(views.name(), "Lumivore Light");
  EXPECT_EQ(views.mode(), "light");
  EXPECT_EQ(hex(views.selection_background()), "#4D007AFF");

  QSignalSpy spy(&views, &ViewsTheme::changed);
  // Switching the desktop to dark reaches ViewsTheme as one `changed` after events are processed,
  // and its document then names the dark theme.
  desktop_->change(scheme(true));
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(views.mode(), "dark");
  EXPECT_EQ(hex(views.background()), "#FF17181A");
  EXPECT_EQ(hex(views.primary_active_background()), "#FF368FEB");
  EXPECT_EQ(hex(views.overlay()), "#80000000");
  EXPECT_NE(views.document().indexOf("\"Lumivore Dark\""), -1);
}

}  // namespace
}  // namespace lumivore::theme
