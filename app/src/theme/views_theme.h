// The ready-made views' theme (Qt Quick Controls, Basic style) as QML reads
// it: the 87 colours of the current mode's document as typed properties,
// named by their keys with dots as underscores ("primary_hover_background").
// The window's root item binds its palette to these.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

#include "theme/views_theme_document.h"

// Forward declarations are enough here because create only takes these engine types by pointer and
// ignores them.
class QQmlEngine;
class QJSEngine;

namespace lumivore::theme {

// This header only names Theme and points to it; the source file needs the full type to read its
// palette and connect to its signal.
class Theme;

// QML singleton that exposes each views colour as a read-only property. All properties share the
// one changed signal, so a binding on any colour re-evaluates whenever update refreshes the whole
// set. Colours come from the colors_ cache rather than from the palette at read time, while name,
// mode and document read the palette directly.
class ViewsTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString mode READ mode NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
  Q_PROPERTY(QColor border READ border NOTIFY changed)
  Q_PROPERTY(QColor window_border READ window_border NOTIFY changed)
  Q_PROPERTY(QColor title_bar_background READ title_bar_background NOTIFY changed)
  Q_PROPERTY(QColor title_bar_border READ title_bar_border NOTIFY changed)
  Q_PROPERTY(QColor input_border READ input_border NOTIFY changed)
  Q_PROPERTY(QColor ring READ ring NOTIFY changed)
  Q_PROPERTY(QColor caret READ caret NOTIFY changed)
  Q_PROPERTY(QColor muted_background READ muted_background NOTIFY changed)
  Q_PROPERTY(QColor muted_foreground READ muted_foreground NOTIFY changed)
  Q_PROPERTY(QColor accent_background READ accent_background NOTIFY changed)
  Q_PROPERTY(QColor accent_foreground READ accent_foreground NOTIFY changed)
  Q_PROPERTY(QColor primary_background READ primary_background NOTIFY changed)
  Q_PROPERTY(QColor primary_hover_background READ primary_hover_background NOTIFY changed)
  Q_PROPERTY(QColor primary_active_background READ primary_active_background NOTIFY changed)
  Q_PROPERTY(QColor primary_foreground READ primary_foreground NOTIFY changed)
  Q_PROPERTY(QColor secondary_background READ secondary_background NOTIFY changed)
  Q_PROPERTY(QColor secondary_hover_background READ secondary_hover_background NOTIFY changed)
  Q_PROPERTY(QColor secondary_active_background READ secondary_active_background NOTIFY changed)
  Q_PROPERTY(QColor secondary_foreground READ secondary_foreground NOTIFY changed)
  Q_PROPERTY(QColor button_background READ button_background NOTIFY changed)
  Q_PROPERTY(QColor button_hover_background READ button_hover_background NOTIFY changed)
  Q_PROPERTY(QColor button_active_background READ button_active_background NOTIFY changed)
  Q_PROPERTY(QColor button_foreground READ button_foreground NOTIFY changed)
  Q_PROPERTY(QColor list_background READ list_background NOTIFY changed)
  Q_PROPERTY(QColor list_hover_background READ list_hover_background NOTIFY changed)
  Q_PROPERTY(QColor list_active_background READ list_active_background NOTIFY changed)
  Q_PROPERTY(QColor list_active_border READ list_active_border NOTIFY changed)
  Q_PROPERTY(QColor list_even_background READ list_even_background NOTIFY changed)
  Q_PROPERTY(QColor list_head_background READ list_head_background NOTIFY changed)
  Q_PROPERTY(QColor table_background READ table_background NOTIFY changed)
  Q_PROPERTY(QColor table_hover_background READ table_hover_background NOTIFY changed)
  Q_PROPERTY(QColor table_active_background READ table_active_background NOTIFY changed)
  Q_PROPERTY(QColor table_active_border READ table_active_border NOTIFY changed)
  Q_PROPERTY(QColor table_even_background READ table_even_background NOTIFY changed)
  Q_PROPERTY(QColor table_head_background READ table_head_background NOTIFY changed)
  Q_PROPERTY(QColor table_head_foreground READ table_head_foreground NOTIFY changed)
  Q_PROPERTY(QColor table_row_border READ table_row_border NOTIFY changed)
  Q_PROPERTY(QColor sidebar_background READ sidebar_background NOTIFY changed)
  Q_PROPERTY(QColor sidebar_foreground READ sidebar_foreground NOTIFY changed)
  Q_PROPERTY(QColor sidebar_border READ sidebar_border NOTIFY changed)
  Q_PROPERTY(QColor sidebar_accent_background READ sidebar_accent_background NOTIFY changed)
  Q_PROPERTY(QColor sidebar_accent_foreground READ sidebar_accent_foreground NOTIFY changed)
  Q_PROPERTY(QColor sidebar_primary_background READ sidebar_primary_background NOTIFY changed)
  Q_PROPERTY(QColor sidebar_primary_foreground READ sidebar_primary_foreground NOTIFY changed)
  Q_PROPERTY(QColor popover_background READ popover_background NOTIFY changed)
  Q_PROPERTY(QColor popover_foreground READ popover_foreground NOTIFY changed)
  Q_PROPERTY(QColor link READ link NOTIFY changed)
  Q_PROPERTY(QColor link_hover READ link_hover NOTIFY changed)
  Q_PROPERTY(QColor link_active READ link_active NOTIFY changed)
  Q_PROPERTY(QColor danger_background READ danger_background NOTIFY changed)
  Q_PROPERTY(QColor danger_foreground READ danger_foreground NOTIFY changed)
  Q_PROPERTY(QColor warning_background READ warning_background NOTIFY changed)
  Q_PROPERTY(QColor warning_foreground READ warning_foreground NOTIFY changed)
  Q_PROPERTY(QColor success_background READ success_background NOTIFY changed)
  Q_PROPERTY(QColor success_foreground READ success_foreground NOTIFY changed)
  Q_PROPERTY(QColor info_background READ info_background NOTIFY changed)
  Q_PROPERTY(QColor info_foreground READ info_foreground NOTIFY changed)
  Q_PROPERTY(QColor tab_bar_background READ tab_bar_background NOTIFY changed)
  Q_PROPERTY(QColor tab_bar_segmented_background READ tab_bar_segmented_background NOTIFY changed)
  Q_PROPERTY(QColor tab_background READ tab_background NOTIFY changed)
  Q_PROPERTY(QColor tab_active_background READ tab_active_background NOTIFY changed)
  Q_PROPERTY(QColor tab_active_foreground READ tab_active_foreground NOTIFY changed)
  Q_PROPERTY(QColor tab_foreground READ tab_foreground NOTIFY changed)
  Q_PROPERTY(QColor switch_background READ switch_background NOTIFY changed)
  Q_PROPERTY(QColor switch_thumb_background READ switch_thumb_background NOTIFY changed)
  Q_PROPERTY(QColor selection_background READ selection_background NOTIFY changed)
  Q_PROPERTY(QColor scrollbar_background READ scrollbar_background NOTIFY changed)
  Q_PROPERTY(QColor scrollbar_thumb_background READ scrollbar_thumb_background NOTIFY changed)
  Q_PROPERTY(QColor scrollbar_thumb_hover_background READ scrollbar_thumb_hover_background NOTIFY changed)
  Q_PROPERTY(QColor progress_bar_background READ progress_bar_background NOTIFY changed)
  Q_PROPERTY(QColor skeleton_background READ skeleton_background NOTIFY changed)
  Q_PROPERTY(QColor drag_border READ drag_border NOTIFY changed)
  Q_PROPERTY(QColor drop_target_background READ drop_target_background NOTIFY changed)
  Q_PROPERTY(QColor chart_1 READ chart_1 NOTIFY changed)
  Q_PROPERTY(QColor chart_2 READ chart_2 NOTIFY changed)
  Q_PROPERTY(QColor chart_3 READ chart_3 NOTIFY changed)
  Q_PROPERTY(QColor chart_4 READ chart_4 NOTIFY changed)
  Q_PROPERTY(QColor chart_5 READ chart_5 NOTIFY changed)
  Q_PROPERTY(QColor chart_bullish READ chart_bullish NOTIFY changed)
  Q_PROPERTY(QColor chart_bearish READ chart_bearish NOTIFY changed)
  Q_PROPERTY(QColor base_red READ base_red NOTIFY changed)
  Q_PROPERTY(QColor base_green READ base_green NOTIFY changed)
  Q_PROPERTY(QColor base_yellow READ base_yellow NOTIFY changed)
  Q_PROPERTY(QColor base_blue READ base_blue NOTIFY changed)
  Q_PROPERTY(QColor overlay READ overlay NOTIFY changed)

 public:
  // Follows `theme` (its palettes and its mode); should the theme go first,
  // the installed one serves.
  explicit ViewsTheme(const Theme& theme, QObject* parent = nullptr);
  // Singleton factory that QML calls for this type. It ignores both engines and returns a
  // parentless instance that follows Theme::instance(), so each call builds a separate object.
  static ViewsTheme* create(QQmlEngine* engine, QJSEngine* script_engine);

  // Display name picked from the palette's dark flag; it matches the document's "name" member,
  // which views_theme_config chooses the same way.
  QString name() const;
  // Either "dark" or "light", by the same flag, and equal to the document's "mode" member.
  QString mode() const;
  // The current document, as JSON text.
  Q_INVOKABLE QString document() const;

  // Each getter returns one slot of colors_. The slot is the position of the same key in
  // views_theme_colors, with dots turned to underscores: slot 0 is "background" and slot 86 is
  // "overlay". Inserting or moving a key there without renumbering these getters shifts every
  // property after it.
  QColor background() const { return colors_[0]; }
  QColor foreground() const { return colors_[1]; }
  QColor border() const { return colors_[2]; }
  // window_border, title_bar_border, input_border and sidebar_border all carry the palette's
  // border colour, like border itself.
  QColor window_border() const { return colors_[3]; }
  QColor title_bar_background() const { return colors_[4]; }
  QColor title_bar_border() const { return colors_[5]; }
  QColor input_border() const { return colors_[6]; }
  // caret is the palette's accent, so an accent override also reaches the caret.
  QColor ring() const { return colors_[7]; }
  QColor caret() const { return colors_[8]; }
  QColor muted_background() const { return colors_[9]; }
  QColor muted_foreground() const { return colors_[10]; }
  // Here accent means the hover background paired with normal text, not the palette's accent,
  // which feeds primary_background instead.
  QColor accent_background() const { return colors_[11]; }
  QColor accent_foreground() const { return colors_[12]; }
  QColor primary_background() const { return colors_[13]; }
  QColor primary_hover_background() const { return colors_[14]; }
  // The pressed primary colour is not a palette field: it is accent_hover blended with a black
  // layer of alpha 0.08.
  QColor primary_active_background() const { return colors_[15]; }
  // primary_foreground is kWhite in both modes, as are the status foregrounds,
  // sidebar_primary_foreground and switch_thumb_background.
  QColor primary_foreground() const { return colors_[16]; }
  QColor secondary_background() const { return colors_[17]; }
  QColor secondary_hover_background() const { return colors_[18]; }
  QColor secondary_active_background() const { return colors_[19]; }
  QColor secondary_foreground() const { return colors_[20]; }
  // Buttons and secondary items share the raised, hover and pressed backgrounds.
  QColor button_background() const { return colors_[21]; }
  QColor button_hover_background() const { return colors_[22]; }
  QColor button_active_background() const { return colors_[23]; }
  QColor button_foreground() const { return colors_[24]; }
  // Lists sit on the pane background for plain, even and head rows alike; the active row and its
  // border both use the selected background.
  QColor list_background() const { return colors_[25]; }
  QColor list_hover_background() const { return colors_[26]; }
  QColor list_active_background() const { return colors_[27]; }
  QColor list_active_border() const { return colors_[28]; }
  QColor list_even_background() const { return colors_[29]; }
  QColor list_head_background() const { return colors_[30]; }
  // Tables mirror lists on the raised background, with muted head text and rows divided by the
  // palette's divider colour.
  QColor table_background() const { return colors_[31]; }
  QColor table_hover_background() const { return colors_[32]; }
  QColor table_active_background() const { return colors_[33]; }
  QColor table_active_border() const { return colors_[34]; }
  QColor table_even_background() const { return colors_[35]; }
  QColor table_head_background() const { return colors_[36]; }
  QColor table_head_foreground() const { return colors_[37]; }
  QColor table_row_border() const { return colors_[38]; }
  // sidebar_foreground uses the secondary text colour rather than the main one; the sidebar's
  // primary pair is accent on kWhite.
  QColor sidebar_background() const { return colors_[39]; }
  QColor sidebar_foreground() const { return colors_[40]; }
  QColor sidebar_border() const { return colors_[41]; }
  QColor sidebar_accent_background() const { return colors_[42]; }
  QColor sidebar_accent_foreground() const { return colors_[43]; }
  QColor sidebar_primary_background() const { return colors_[44]; }
  QColor sidebar_primary_foreground() const { return colors_[45]; }
  QColor popover_background() const { return colors_[46]; }
  QColor popover_foreground() const { return colors_[47]; }
  // All three link states carry the same palette link colour, so hover and press show no change of
  // colour.
  QColor link() const { return colors_[48]; }
  QColor link_hover() const { return colors_[49]; }
  QColor link_active() const { return colors_[50]; }
  // Each status pair puts kWhite text on the palette's matching status colour.
  QColor danger_background() const { return colors_[51]; }
  QColor danger_foreground() const { return colors_[52]; }
  QColor warning_background() const { return colors_[53]; }
  QColor warning_foreground() const { return colors_[54]; }
  QColor success_background() const { return colors_[55]; }
  QColor success_foreground() const { return colors_[56]; }
  QColor info_background() const { return colors_[57]; }
  QColor info_foreground() const { return colors_[58]; }
  // The tab bar takes the canvas colour, the segmented track and idle tabs take the subtle
  // background, and the active tab takes the palette's bg_seg_on field.
  QColor tab_bar_background() const { return colors_[59]; }
  QColor tab_bar_segmented_background() const { return colors_[60]; }
  QColor tab_background() const { return colors_[61]; }
  QColor tab_active_background() const { return colors_[62]; }
  QColor tab_active_foreground() const { return colors_[63]; }
  QColor tab_foreground() const { return colors_[64]; }
  QColor switch_background() const { return colors_[65]; }
  QColor switch_thumb_background() const { return colors_[66]; }
  // This is the accent passed through with_alpha_factor with 0.3, which the tests show as alpha 4D
  // for an opaque accent.
  QColor selection_background() const { return colors_[67]; }
  // The scrollbar track is the canvas colour at zero alpha: fully transparent, but it keeps the
  // canvas's channels.
  QColor scrollbar_background() const { return colors_[68]; }
  QColor scrollbar_thumb_background() const { return colors_[69]; }
  QColor scrollbar_thumb_hover_background() const { return colors_[70]; }
  QColor progress_bar_background() const { return colors_[71]; }
  QColor skeleton_background() const { return colors_[72]; }
  // drag_border and drop_target_background are the accent passed through with_alpha_factor at 0.65
  // and 0.2.
  QColor drag_border() const { return colors_[73]; }
  QColor drop_target_background() const { return colors_[74]; }
  // chart_1 to chart_5 all hold the palette's data_primary colour.
  QColor chart_1() const { return colors_[75]; }
  QColor chart_2() const { return colors_[76]; }
  QColor chart_3() const { return colors_[77]; }
  QColor chart_4() const { return colors_[78]; }
  QColor chart_5() const { return colors_[79]; }
  // chart_bullish shares the palette's down colour with base_green, and chart_bearish shares the
  // up colour with base_red.
  QColor chart_bullish() const { return colors_[80]; }
  QColor chart_bearish() const { return colors_[81]; }
  QColor base_red() const { return colors_[82]; }
  QColor base_green() const { return colors_[83]; }
  // base_yellow is the warning colour and base_blue is the accent.
  QColor base_yellow() const { return colors_[84]; }
  QColor base_blue() const { return colors_[85]; }
  // Black at alpha 0.5 in dark mode and 0.28 in light mode, which the document writes as 80 and 47
  // in hex.
  QColor overlay() const { return colors_[86]; }

 Q_SIGNALS:
  // The one notify signal for every property; update emits it after refilling the whole cache,
  // even when no colour changed.
  void changed();

 private:
  // Rebuilds colors_ from the current palette. The constructor calls it once, and the theme's
  // paletteChanged signal calls it after that.
  void update();

  // Returns the followed theme, or Theme::instance() once the QPointer has been cleared by that
  // theme's destruction.
  const Theme& theme() const;

  // QPointer tracks the Theme's QObject lifetime; being nulled on destruction is what lets theme()
  // fall back.
  QPointer<const Theme> theme_;
  // Cache read by the getters. Its size is kViewsColorCount, the same count that fixes the
  // ViewsColors array, so the loop in update fills every slot.
  std::array<QColor, kViewsColorCount> colors_;
};

}  // namespace lumivore::theme
