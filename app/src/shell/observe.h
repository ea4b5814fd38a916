// The two ways views follow each other. Neither side holds the other and no
// connection is kept: each ends by itself, silently, when either side goes.
#pragma once

#include <QObject>

#include <utility>

namespace lumivore::shell {

// Runs `handler(observer)` on every `changed` of `observed`, on the
// observer's thread, for as long as both live.
template <class Observed, class Observer, class Handler>
void observe(Observed* observed, Observer* observer, Handler handler) {
  QObject::connect(observed, &Observed::changed, observer,
                   [observer, handler = std::move(handler)] { handler(*observer); });
}

// Delivers `signal`'s event to `handler(subscriber, event)` after the
// emitting update has returned (queued), for as long as both live.
template <class Emitter, class Event, class Subscriber, class Handler>
void subscribe(Emitter* emitter, void (Emitter::*signal)(const Event&), Subscriber* subscriber, Handler handler) {
  QObject::connect(
      emitter, signal, subscriber,
      [subscriber, handler = std::move(handler)](const Event& event) { handler(*subscriber, event); },
      Qt::QueuedConnection);
}

}  // namespace lumivore::shell
