// Time for the few things that move (spinners, pulsing marks), measured
// from the animation epoch through the application's clock: under a pinned
// clock every frame is the same, so screenshots do not depend on when they
// were taken.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace lumivore::assets {

// One turn a second.
inline constexpr std::chrono::milliseconds kSpinnerTurn{1000};

// Milliseconds since the animation epoch (made on the first call).
qint64 animation_elapsed_ms();

// The spinner's angle in degrees, 0 up to 360, after `elapsed` ms.
qreal spinner_angle(qint64 elapsed_ms);

class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE qreal spinnerAngle() const { return spinner_angle(animation_elapsed_ms()); }
};

}  // namespace lumivore::assets
