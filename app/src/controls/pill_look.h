// A pill's colours by its tone: 0 Neutral, 1 Hit, 2 Ai, 3 Warning,
// 4 Danger, 5 Success, 6 Outline; any value above 6 is Outline.
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "theme/palette.h"

namespace lumivore::controls {

struct PillColors {
  QColor text;
  QColor background;  // transparent: none
  QColor border;      // transparent: none; else 1 px inside the pill
  friend bool operator==(const PillColors&, const PillColors&) = default;
};

PillColors pill_colors(int tone, const theme::Palette& palette);

class PillLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int tone MEMBER tone_ NOTIFY changed)
  Q_PROPERTY(QColor textColor READ text_color NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor borderColor READ border_color NOTIFY changed)
  Q_PROPERTY(int borderWidth READ border_width NOTIFY changed)

 public:
  explicit PillLook(QObject* parent = nullptr);

  QColor text_color() const { return colors().text; }
  QColor background() const { return colors().background; }
  QColor border_color() const { return colors().border; }
  int border_width() const { return colors().border.alpha() > 0 ? 1 : 0; }

 Q_SIGNALS:
  void changed();

 private:
  PillColors colors() const;
  int tone_ = 0;
};

}  // namespace lumivore::controls
