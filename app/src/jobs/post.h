// Work for the UI thread's next event-loop turn, never inside the call, and
// timers that die with their receiver.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

#include "jobs/pending.h"

namespace lumivore::jobs {

// Runs `fn` on the UI thread on a later turn of its event loop, never
// inside the call; nothing when the receiver is gone by then. The call is
// queued on the application, so the pending count comes down either way.
template <class Fn>
void post(QObject* receiver, Fn fn) {
  detail::job_started();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [receiver = QPointer<QObject>(receiver), fn = std::move(fn)]() mutable {
        if (receiver) fn();
        detail::job_finished();
      },
      Qt::QueuedConnection);
}

// Calls `fn` once after `delay`, unless the receiver is gone.
template <class Fn>
void after(QObject* receiver, std::chrono::milliseconds delay, Fn fn) {
  QTimer::singleShot(delay, receiver, std::move(fn));
}

// Calls `fn` every `period` for as long as the receiver lives. The timer is
// the receiver's child.
template <class Fn>
QTimer* every(QObject* receiver, std::chrono::milliseconds period, Fn fn) {
  auto* timer = new QTimer(receiver);
  QObject::connect(timer, &QTimer::timeout, receiver, std::move(fn));
  timer->start(period);
  return timer;
}

}  // namespace lumivore::jobs
