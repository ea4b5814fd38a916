/*
 * Turns time since the animation epoch into the spinner's angle, both read through the
 * application's clock.
 */
#include "assets/motion.h"

#include "assets/embedded.h"
#include "format/clock.h"

namespace lumivore::assets {

qint64 animation_elapsed_ms() {
  const auto epoch = animation_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(lumivore::ui::steady_now() - epoch).count();
}

qreal spinner_angle(qint64 elapsed_ms) {
  const qint64 turn = kSpinnerTurn.count();
  // Adding turn before the second modulo maps -250 ms to 750, which is 270 degrees.
  const qint64 within = ((elapsed_ms % turn) + turn) % turn;
  return 360.0 * static_cast<qreal>(within) / static_cast<qreal>(turn);
}

}  // namespace lumivore::assets
