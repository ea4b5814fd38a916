/*
 * Keeps the application's single Theme: both palettes with accent and contrast overrides applied,
 * whether dark is in use, and the reduce-motion flag, for QML. Environment variables decide first
 * and the desktop's answer fills what they leave open. The constructor reads once; refresh reads
 * again on each desktop change and emits only the signals whose values moved. install must run
 * before instance or the QML factory first runs, or a Theme with NoDesktopSettings is made
 * instead.
 */
#include "theme/theme.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

#include <algorithm>

#include "base/env.h"
#include "base/utf8.h"

namespace lumivore::theme {
namespace {

// The installed theme. Set before any QML loads, read by the singleton's
// factory; the UI thread's alone.
std::unique_ptr<Theme>& installed() {
  static std::unique_ptr<Theme> theme;
  return theme;
}

// A variable is set when present and valid text.
std::optional<std::string> setting(std::string_view name) {
  std::optional<std::string> value = lumivore_core::getenv_present(name);
  // Text that is not valid UTF-8 counts as unset, so the desktop decides that setting.
  if (value && !lumivore_core::utf8::valid(*value)) return std::nullopt;
  return value;
}

PalettePair palettes_in_use(std::optional<Rgba> accent, bool contrast) {
  const PalettePair& tokens = token_palettes();
  return {tokens[0].with_overrides(accent, contrast), tokens[1].with_overrides(accent, contrast)};
}

}  // namespace

AppearanceChoice appearance_choice_from(std::optional<std::string_view> value) {
  // An empty optional compares unequal to both literals, so unset or any other text means System.
  if (value == "light") return AppearanceChoice::Light;
  if (value == "dark") return AppearanceChoice::Dark;
  return AppearanceChoice::System;
}

struct Theme::Settings {
  std::optional<Rgba> accent;
  bool contrast = false;
  bool reduce_motion = false;
  // The desktop's answer, when it was asked.
  std::optional<DesktopAppearance> desktop;
};

Theme::Theme(std::unique_ptr<DesktopSettings> desktop, QObject* parent)
    : QObject(parent),
      desktop_(std::move(desktop)),
      choice_(appearance_choice_from(setting("LUMIVORE_APPEARANCE"))) {
  const Settings s = read_settings();
  accent_ = s.accent;
  contrast_ = s.contrast;
  reduce_motion_ = s.reduce_motion;
  palettes_ = palettes_in_use(accent_, contrast_);
  // An explicit Light or Dark fixes dark_; only System consults the desktop or the platform
  // palette.
  dark_ = choice_ == AppearanceChoice::Dark || (choice_ == AppearanceChoice::System && system_dark(s.desktop));
  // Queued: the desktop's signal may come from D-Bus mid-dispatch, and a
  // refresh belongs to its own turn of the event loop.
  connect(desktop_.get(), &DesktopSettings::changed, this, &Theme::refresh, Qt::QueuedConnection);
}

Theme::~Theme() = default;

Theme& Theme::install(std::unique_ptr<DesktopSettings> desktop) {
  installed() = std::make_unique<Theme>(std::move(desktop));
  return *installed();
}

Theme& Theme::instance() {
  if (!installed()) installed() = std::make_unique<Theme>(std::make_unique<NoDesktopSettings>());
  return *installed();
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
  Theme* theme = &instance();
  // CppOwnership keeps the QML engine from deleting the installed object it was handed.
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

Theme::Settings Theme::read_settings() {
  const std::optional<std::string> accent = setting("LUMIVORE_ACCENT");
  const std::optional<std::string> contrast = setting("LUMIVORE_CONTRAST");
  const std::optional<std::string> reduce_motion = setting("LUMIVORE_REDUCE_MOTION");
  Settings s;
  // The desktop is asked only for what the environment leaves open.
  if (!accent || !contrast || !reduce_motion || choice_ == AppearanceChoice::System)
    s.desktop = desktop_->read(kDesktopTimeout);
  const DesktopAppearance desktop = s.desktop.value_or(DesktopAppearance{});
  // A set but unreadable accent gives no accent rather than the desktop's; for contrast and motion
  // only "1" means on, and any other set text means off.
  s.accent = accent ? parse_hex_color(*accent) : desktop.accent;
  s.contrast = contrast ? *contrast == "1" : desktop.contrast;
  s.reduce_motion = reduce_motion ? *reduce_motion == "1" : desktop.reduce_motion;
  return s;
}

bool Theme::system_dark(const std::optional<DesktopAppearance>& desktop) const {
  // dark is itself optional: a portal that answered without a scheme falls through to the platform
  // check.
  if (desktop && desktop->dark) return *desktop->dark;
  // No portal or no scheme: the platform palette's window lightness.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

void Theme::refresh() {
  const Settings s = read_settings();
  bool palette_changed = false;
  // Palettes are rebuilt only when accent or contrast moved; a mode switch alone also emits
  // paletteChanged below, so colour bindings re-evaluate.
  if (s.accent != accent_ || s.contrast != contrast_) {
    accent_ = s.accent;
    contrast_ = s.contrast;
    palettes_ = palettes_in_use(accent_, contrast_);
    palette_changed = true;
  }
  bool dark_changed = false;
  if (choice_ == AppearanceChoice::System) {
    const bool dark = system_dark(s.desktop);
    dark_changed = dark != dark_;
    dark_ = dark;
  }
  const bool motion_changed = s.reduce_motion != reduce_motion_;
  reduce_motion_ = s.reduce_motion;
  if (palette_changed || dark_changed) Q_EMIT paletteChanged();
  if (dark_changed) Q_EMIT darkChanged();
  if (motion_changed) Q_EMIT reduceMotionChanged();
}

QColor Theme::to_qcolor(Rgba c) {
  // Each channel is clamped to 0..1; NaN fails v > 0 and maps to 0.
  auto unit = [](float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; };
  return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

QColor Theme::agentColor(int agent) const {
  // Agent colours come straight from the file's palettes, so the accent and contrast overrides
  // never reach them; an index outside the 12 gives transparent.
  const Palette& tokens = token_palettes()[dark_ ? 1 : 0];
  if (agent < 0 || static_cast<std::size_t>(agent) >= tokens.agents.size()) return QColor(Qt::transparent);
  return to_qcolor(tokens.agents[static_cast<std::size_t>(agent)]);
}

QColor Theme::contextPartColor(int part) const {
  if (part < 0 || static_cast<std::size_t>(part) >= kContextParts.size()) return QColor(Qt::transparent);
  return to_qcolor(palette().context_parts[static_cast<std::size_t>(part)]);
}

QColor Theme::tokenPartColor(int part) const {
  if (part < 0 || static_cast<std::size_t>(part) >= kTokenParts.size()) return QColor(Qt::transparent);
  return to_qcolor(palette().token_parts[static_cast<std::size_t>(part)]);
}

}  // namespace lumivore::theme
