// The "ui-queries" thread and the Store's way of reaching it: jobs run one
// at a time, in the order sent, on the thread's own read-only connection,
// and each hands its value back once to the UI thread. A job that never
// runs (the thread is gone, no connection could be opened) answers with no
// value, never with an empty result.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "jobs/pending.h"
#include "store/channel.h"

namespace lumivore::shell {

// A job gets the thread's connection, or null when there is none; it then
// answers with a cancellation.
template <class Conn>
using QueryJob = std::function<void(Conn* connection)>;

// Runs jobs until every sender is gone. Without a connection each job tries
// to open one first; a failed open cancels that job and is printed once
// ("[ui-queries] " and the error) until an open succeeds.
template <class Conn>
void ui_queries_loop(Receiver<QueryJob<Conn>>& jobs, const std::function<lumivore_core::Result<Conn>()>& open,
                     const std::function<void(const std::string&)>& log) {
  std::optional<Conn> connection;
  bool failure_printed = false;
  while (auto job = jobs.receive()) {
    if (!connection) {
      auto opened = open();
      if (opened) {
        connection.emplace(std::move(opened).value());
        failure_printed = false;
      } else if (!failure_printed) {
        log("[ui-queries] " + opened.error().to_string());
        failure_printed = true;
      }
    }
    (*job)(connection ? &*connection : nullptr);
  }
}

namespace detail {

// Delivers a reply once: the value, or a cancellation when it is destroyed
// without one. Counted as pending from the query until the hand-over.
template <class T>
class OneShotReply {
 public:
  using Reply = std::function<void(std::optional<lumivore_core::Result<T>>)>;

  OneShotReply(QObject* receiver, Reply reply) : receiver_(receiver), reply_(std::move(reply)) {
    jobs::detail::job_started();
  }
  OneShotReply(const OneShotReply&) = delete;
  OneShotReply& operator=(const OneShotReply&) = delete;
  ~OneShotReply() {
    if (!sent_) deliver(std::nullopt);
  }

  // May run on the worker thread: the receiver is looked at only on the UI
  // thread, where it could be destroyed.
  void deliver(std::optional<lumivore_core::Result<T>> value) {
    sent_ = true;
    auto shared_value = std::make_shared<std::optional<lumivore_core::Result<T>>>(std::move(value));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver = std::move(receiver_), reply = std::move(reply_), shared_value]() mutable {
          if (receiver) reply(std::move(*shared_value));
          jobs::detail::job_finished();
        },
        Qt::QueuedConnection);
  }

 private:
  QPointer<QObject> receiver_;
  Reply reply_;
  bool sent_ = false;
};

}  // namespace detail

// Sends `job` to the thread; `reply` runs on the UI thread with its value,
// or with none when the job was cancelled, and not at all once `receiver`
// is gone. Never blocks.
template <class Conn, class T>
void query(const Sender<QueryJob<Conn>>& jobs, QObject* receiver,
           std::function<lumivore_core::Result<T>(Conn&)> job,
           std::function<void(std::optional<lumivore_core::Result<T>>)> reply) {
  auto one_shot = std::make_shared<detail::OneShotReply<T>>(receiver, std::move(reply));
  jobs.send([job = std::move(job), one_shot = std::move(one_shot)](Conn* connection) {
    if (connection != nullptr) one_shot->deliver(job(*connection));
  });
}

}  // namespace lumivore::shell
