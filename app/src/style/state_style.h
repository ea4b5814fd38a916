// The shared hover and pressed looks: a control binds its HoverHandler's
// and TapHandler's state here and draws what comes out, so every control
// takes the same tokens for the same style. A group hover is a HoverHandler
// on the group's root item: it stays hovered over every child.
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "theme/palette.h"

namespace lumivore::style {

struct Look {
  QColor background = Qt::transparent;
  QColor text;
  QColor border = Qt::transparent;
  qreal border_width = 0;
  bool underline = false;
  friend bool operator==(const Look&, const Look&) = default;
};

struct GivenColors {
  QColor hover_background;
  QColor hover_text;
  QColor hover_border;
  QColor pressed_background;
};

// QML's side: inputs are the base look, the styles, the givens and the
// handler state; the shown* properties follow them and the theme.
class StateStyle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Hover hover MEMBER hover_ NOTIFY changed)
  Q_PROPERTY(Pressed press MEMBER press_ NOTIFY changed)
  Q_PROPERTY(bool hovered MEMBER hovered_ NOTIFY changed)
  Q_PROPERTY(bool pressed MEMBER pressed_ NOTIFY changed)
  Q_PROPERTY(QColor background MEMBER background_ NOTIFY changed)
  Q_PROPERTY(QColor textColor MEMBER text_ NOTIFY changed)
  Q_PROPERTY(QColor borderColor MEMBER border_ NOTIFY changed)
  Q_PROPERTY(qreal borderWidth MEMBER border_width_ NOTIFY changed)
  Q_PROPERTY(QColor hoverBackground MEMBER hover_background_ NOTIFY changed)
  Q_PROPERTY(QColor hoverTextColor MEMBER hover_text_ NOTIFY changed)
  Q_PROPERTY(QColor hoverBorderColor MEMBER hover_border_ NOTIFY changed)
  Q_PROPERTY(QColor pressedBackground MEMBER pressed_background_ NOTIFY changed)
  Q_PROPERTY(QColor shownBackground READ shown_background NOTIFY changed)
  Q_PROPERTY(QColor shownText READ shown_text NOTIFY changed)
  Q_PROPERTY(QColor shownBorder READ shown_border NOTIFY changed)
  Q_PROPERTY(qreal shownBorderWidth READ shown_border_width NOTIFY changed)
  Q_PROPERTY(bool underline READ underline NOTIFY changed)

 public:
  // What hovering changes.
  enum class Hover {
    None,
    Bg,            // background bg_hover
    BgText,        // background bg_hover, text `text`
    Underline,     // the text underlined in its own colour
    Text,          // text `text`
    BorderFaded,   // border: the given colour at 70 % of its alpha
    BorderStrong,  // border border_strong
    Given,         // background and text both given (the button's)
    BgAlt,         // background bg_subtle
    InkBorder,     // border 1.5 px in ink
  };
  Q_ENUM(Hover)
  // What holding the primary button down changes.
  enum class Pressed {
    None,
    Given,    // background given
    Palette,  // background bg_pressed
  };
  Q_ENUM(Pressed)

  explicit StateStyle(QObject* parent = nullptr);

  QColor shown_background() const { return look().background; }
  QColor shown_text() const { return look().text; }
  QColor shown_border() const { return look().border; }
  qreal shown_border_width() const { return look().border_width; }
  bool underline() const { return look().underline; }

 Q_SIGNALS:
  void changed();

 private:
  Look look() const;

  Hover hover_ = Hover::None;
  Pressed press_ = Pressed::None;
  bool hovered_ = false;
  bool pressed_ = false;
  QColor background_ = Qt::transparent;
  QColor text_;
  QColor border_ = Qt::transparent;
  qreal border_width_ = 0;
  QColor hover_background_;
  QColor hover_text_;
  QColor hover_border_;
  QColor pressed_background_;
};

// The look shown: the base, the hover style over it while hovered, the
// pressed style over that while pressed. A border-colour style recolours
// the border the element already has.
Look shown_look(const Look& base, StateStyle::Hover hover, StateStyle::Pressed pressed, bool hovered, bool is_pressed,
                const theme::Palette& palette, const GivenColors& given);

}  // namespace lumivore::style
