/*
 * Holds the current composition and recomputes it from each new state, emitting changed only when
 * the result differs from what shows.
 */
#include "shell/window_composition.h"

namespace lumivore::shell {

WindowComposition::WindowComposition(QObject* parent) : QObject(parent), shown_(compose(CompositionState{})) {}

void WindowComposition::set_state(const CompositionState& state) {
  const Composition next = compose(state);
  if (next == shown_) return;
  shown_ = next;
  Q_EMIT changed();
}

}  // namespace lumivore::shell
