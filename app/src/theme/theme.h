// The theme as QML reads it: one colour property per design token
// (`Theme.bg_canvas`) for the current mode, all on one change signal, the
// mode itself and the reduced-motion flag. It owns the palettes in use,
// derived from the token palettes by the accent override and contrast, and
// follows the desktop through its settings interface.
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string_view>

#include "theme/desktop_settings.h"
#include "theme/token_palettes.h"

class QQmlEngine;
class QJSEngine;

namespace lumivore::theme {

// LUMIVORE_APPEARANCE: "light", "dark", anything else (or unset) the system's.
enum class AppearanceChoice { System, Light, Dark };
AppearanceChoice appearance_choice_from(std::optional<std::string_view> value);

// How long the desktop may take to answer before it counts as absent.
inline constexpr std::chrono::milliseconds kDesktopTimeout{500};

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor bg_canvas READ bg_canvas NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_sidebar READ bg_sidebar NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_pane READ bg_pane NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_raised READ bg_raised NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_subtle READ bg_subtle NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_hover READ bg_hover NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_selected READ bg_selected NOTIFY paletteChanged)
  Q_PROPERTY(QColor border READ border NOTIFY paletteChanged)
  Q_PROPERTY(QColor border_strong READ border_strong NOTIFY paletteChanged)
  Q_PROPERTY(QColor divider READ divider NOTIFY paletteChanged)
  Q_PROPERTY(QColor text READ text NOTIFY paletteChanged)
  Q_PROPERTY(QColor text_secondary READ text_secondary NOTIFY paletteChanged)
  Q_PROPERTY(QColor text_muted READ text_muted NOTIFY paletteChanged)
  Q_PROPERTY(QColor text_faint READ text_faint NOTIFY paletteChanged)
  Q_PROPERTY(QColor text_on_ink READ text_on_ink NOTIFY paletteChanged)
  Q_PROPERTY(QColor ink READ ink NOTIFY paletteChanged)
  Q_PROPERTY(QColor ink_hover READ ink_hover NOTIFY paletteChanged)
  Q_PROPERTY(QColor link READ link NOTIFY paletteChanged)
  Q_PROPERTY(QColor focus_ring READ focus_ring NOTIFY paletteChanged)
  Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
  Q_PROPERTY(QColor accent_hover READ accent_hover NOTIFY paletteChanged)
  Q_PROPERTY(QColor accent_bg READ accent_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_pressed READ bg_pressed NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_seg_on READ bg_seg_on NOTIFY paletteChanged)
  Q_PROPERTY(QColor bg_art READ bg_art NOTIFY paletteChanged)
  Q_PROPERTY(QColor menubar_bg READ menubar_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor up READ up NOTIFY paletteChanged)
  Q_PROPERTY(QColor down READ down NOTIFY paletteChanged)
  Q_PROPERTY(QColor up_bg READ up_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor down_bg READ down_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor success READ success NOTIFY paletteChanged)
  Q_PROPERTY(QColor success_bg READ success_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY paletteChanged)
  Q_PROPERTY(QColor warning_bg READ warning_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor danger READ danger NOTIFY paletteChanged)
  Q_PROPERTY(QColor danger_bg READ danger_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor info READ info NOTIFY paletteChanged)
  Q_PROPERTY(QColor info_bg READ info_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor live READ live NOTIFY paletteChanged)
  Q_PROPERTY(QColor star READ star NOTIFY paletteChanged)
  Q_PROPERTY(QColor quota_meter_bg READ quota_meter_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor brand_pink READ brand_pink NOTIFY paletteChanged)
  Q_PROPERTY(QColor ai_bg READ ai_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor ai_border READ ai_border NOTIFY paletteChanged)
  Q_PROPERTY(QColor ai_text READ ai_text NOTIFY paletteChanged)
  Q_PROPERTY(QColor hit_bg READ hit_bg NOTIFY paletteChanged)
  Q_PROPERTY(QColor hit_mark READ hit_mark NOTIFY paletteChanged)
  Q_PROPERTY(QColor data_primary READ data_primary NOTIFY paletteChanged)
  Q_PROPERTY(QColor data_primary_fill READ data_primary_fill NOTIFY paletteChanged)
  Q_PROPERTY(QColor data_compare READ data_compare NOTIFY paletteChanged)
  Q_PROPERTY(QColor data_ref READ data_ref NOTIFY paletteChanged)
  Q_PROPERTY(QColor grid READ grid NOTIFY paletteChanged)
  Q_PROPERTY(QColor axis READ axis NOTIFY paletteChanged)
  // The shadow tokens: y offset and blur in px, and the black's alpha.
  Q_PROPERTY(qreal shadowSmY READ shadow_sm_y NOTIFY paletteChanged)
  Q_PROPERTY(qreal shadowSmBlur READ shadow_sm_blur NOTIFY paletteChanged)
  Q_PROPERTY(qreal shadowSmAlpha READ shadow_sm_alpha NOTIFY paletteChanged)
  Q_PROPERTY(qreal shadowMdY READ shadow_md_y NOTIFY paletteChanged)
  Q_PROPERTY(qreal shadowMdBlur READ shadow_md_blur NOTIFY paletteChanged)
  Q_PROPERTY(qreal shadowMdAlpha READ shadow_md_alpha NOTIFY paletteChanged)
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  Q_PROPERTY(bool reduceMotion READ reduce_motion NOTIFY reduceMotionChanged)

 public:
  // Reads the environment (the appearance choice once, for good) and the
  // desktop, and builds the palettes in use.
  explicit Theme(std::unique_ptr<DesktopSettings> desktop, QObject* parent = nullptr);
  ~Theme() override;

  // The application's theme, made before any QML loads; replaces the one
  // before, so engines that hold that one must be gone. Without one,
  // `instance` makes a theme that asks no desktop.
  static Theme& install(std::unique_ptr<DesktopSettings> desktop);
  static Theme& instance();
  // The QML singleton: the installed theme, owned by C++.
  static Theme* create(QQmlEngine* engine, QJSEngine* script_engine);

  // The palette drawn with: the one of the current mode.
  const Palette& palette() const { return palettes_[dark_ ? 1 : 0]; }
  const PalettePair& palettes() const { return palettes_; }
  std::optional<Rgba> accent_override() const { return accent_; }
  bool contrast() const { return contrast_; }
  AppearanceChoice appearance_choice() const { return choice_; }
  bool dark() const { return dark_; }
  bool reduce_motion() const { return reduce_motion_; }

  // Reads the settings again. The palettes are replaced whole, with one
  // `paletteChanged`, only when the accent or the contrast changed; under
  // the system choice the mode follows the desktop.
  void refresh();

  // The agent's colour (in `Agent` order) of the current mode's token
  // palette; transparent outside the twelve.
  Q_INVOKABLE QColor agentColor(int agent) const;
  // base, injected, user, assistant, thinking, tool_call, tool_result.
  Q_INVOKABLE QColor contextPartColor(int part) const;
  // input, output, cache_write, cache_read.
  Q_INVOKABLE QColor tokenPartColor(int part) const;

#define LUMIVORE_GETTER(name) \
  QColor name() const { return to_qcolor(palette().name); }
  LUMIVORE_COLOR_TOKENS(LUMIVORE_GETTER)
#undef LUMIVORE_GETTER

  qreal shadow_sm_y() const { return palette().shadow_sm.y; }
  qreal shadow_sm_blur() const { return palette().shadow_sm.blur; }
  qreal shadow_sm_alpha() const { return palette().shadow_sm.alpha; }
  qreal shadow_md_y() const { return palette().shadow_md.y; }
  qreal shadow_md_blur() const { return palette().shadow_md.blur; }
  qreal shadow_md_alpha() const { return palette().shadow_md.alpha; }

  static QColor to_qcolor(Rgba color);

 Q_SIGNALS:
  void paletteChanged();
  void darkChanged();
  void reduceMotionChanged();

 private:
  struct Settings;
  Settings read_settings();
  bool system_dark(const std::optional<DesktopAppearance>& desktop) const;

  std::unique_ptr<DesktopSettings> desktop_;
  const AppearanceChoice choice_;
  PalettePair palettes_;
  std::optional<Rgba> accent_;
  bool contrast_ = false;
  bool dark_ = false;
  bool reduce_motion_ = false;
};

}  // namespace lumivore::theme
