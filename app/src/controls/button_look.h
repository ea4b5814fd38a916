// The button's sizes, colours, tooltip and state from its fields, for the
// `Btn` component: kind 0 primary, 1 secondary, anything else ghost; small
// wins over large; disabled and busy are one inert state.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "theme/palette.h"

namespace lumivore::controls {

struct ButtonPlan {
  int kind = 2;
  bool selected = false;  // only "on" changes the look
  bool small = false;
  bool large = false;
  bool success = false;
  bool icon_only = false;
  bool has_label = false;
};

struct ButtonMetrics {
  int height = 26;
  int font_size = 12;
  int icon_size = 16;
  int padding = 10;     // left and right; 0 when square
  bool square = false;  // width = height, content centred
  friend bool operator==(const ButtonMetrics&, const ButtonMetrics&) = default;
};

struct ButtonColors {
  QColor background;  // transparent for a ghost without selection
  QColor text;        // the label's
  QColor icon;        // named and path icons
  QColor border;      // transparent but for secondary
  QColor hover_background;
  QColor hover_text;
  QColor pressed_background;
  friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

ButtonMetrics button_metrics(const ButtonPlan& plan);
ButtonColors button_colors(const ButtonPlan& plan, const theme::Palette& palette);
// The given tooltip, else the label when only the icon shows, else none.
QString button_tooltip(const QString& tooltip, const QString& label, bool icon_only);
// "chevron-down" or its asset path "icons/chevron-down.svg" as an icon name.
QString icon_name(const QString& name_or_path);

class ButtonLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int kind MEMBER kind_ NOTIFY changed)
  Q_PROPERTY(bool selected MEMBER selected_ NOTIFY changed)
  Q_PROPERTY(bool small MEMBER small_ NOTIFY changed)
  Q_PROPERTY(bool large MEMBER large_ NOTIFY changed)
  Q_PROPERTY(bool success MEMBER success_ NOTIFY changed)
  Q_PROPERTY(bool iconOnly MEMBER icon_only_ NOTIFY changed)
  Q_PROPERTY(QString label MEMBER label_ NOTIFY changed)
  Q_PROPERTY(QString tooltip MEMBER tooltip_ NOTIFY changed)
  Q_PROPERTY(QString icon MEMBER icon_ NOTIFY changed)
  Q_PROPERTY(int height READ height NOTIFY changed)
  Q_PROPERTY(int fontSize READ font_size NOTIFY changed)
  Q_PROPERTY(int iconSize READ icon_size NOTIFY changed)
  Q_PROPERTY(int padding READ padding NOTIFY changed)
  Q_PROPERTY(bool square READ square NOTIFY changed)
  Q_PROPERTY(bool showLabel READ show_label NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor textColor READ text_color NOTIFY changed)
  Q_PROPERTY(QColor iconColor READ icon_color NOTIFY changed)
  Q_PROPERTY(QColor borderColor READ border_color NOTIFY changed)
  Q_PROPERTY(QColor hoverBackground READ hover_background NOTIFY changed)
  Q_PROPERTY(QColor hoverTextColor READ hover_text NOTIFY changed)
  Q_PROPERTY(QColor pressedBackground READ pressed_background NOTIFY changed)
  Q_PROPERTY(QString shownTooltip READ shown_tooltip NOTIFY changed)
  Q_PROPERTY(QString iconName READ shown_icon_name NOTIFY changed)

 public:
  explicit ButtonLook(QObject* parent = nullptr);

  int height() const { return metrics().height; }
  int font_size() const { return metrics().font_size; }
  int icon_size() const { return metrics().icon_size; }
  int padding() const { return metrics().padding; }
  bool square() const { return metrics().square; }
  bool show_label() const { return !label_.isEmpty() && !icon_only_; }
  QColor background() const { return colors().background; }
  QColor text_color() const { return colors().text; }
  QColor icon_color() const { return colors().icon; }
  QColor border_color() const { return colors().border; }
  QColor hover_background() const { return colors().hover_background; }
  QColor hover_text() const { return colors().hover_text; }
  QColor pressed_background() const { return colors().pressed_background; }
  QString shown_tooltip() const { return button_tooltip(tooltip_, label_, icon_only_); }
  QString shown_icon_name() const { return icon_name(icon_); }

 Q_SIGNALS:
  void changed();

 private:
  ButtonPlan plan() const;
  ButtonMetrics metrics() const { return button_metrics(plan()); }
  ButtonColors colors() const;

  int kind_ = 2;
  bool selected_ = false;
  bool small_ = false;
  bool large_ = false;
  bool success_ = false;
  bool icon_only_ = false;
  QString label_;
  QString tooltip_;
  QString icon_;
};

}  // namespace lumivore::controls
