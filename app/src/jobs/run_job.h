// Moves work off the UI thread: the job runs on the pool with the copies it
// captured (it opens its own read-only connections), and its value comes
// back once, through a queued call on the UI thread, to `apply` — unless the
// receiver is gone by then, in which case the value is dropped silently.
// Jobs are detached: nobody waits for them and nothing cancels them.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "jobs/pending.h"

namespace lumivore::jobs {

namespace detail {

template <class T>
struct as_result {
  using type = lumivore_core::Result<T>;
};
template <class T>
struct as_result<lumivore_core::Result<T>> {
  using type = lumivore_core::Result<T>;
};

// A job's value as a Result; an exception escaping the job becomes its error,
// since the hand-over itself must never fail.
template <class Job>
auto run_caught(Job& job) -> typename as_result<std::invoke_result_t<Job&>>::type {
  using R = typename as_result<std::invoke_result_t<Job&>>::type;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Job&>>) {
      job();
      return R();
    } else {
      return R(job());
    }
  } catch (const std::exception& e) {
    return lumivore_core::fail(std::string("job failed: ") + e.what());
  } catch (...) {
    return lumivore_core::fail("job failed: unknown exception");
  }
}

// QThreadPool's own overload wants a copyable function; jobs may own
// move-only state.
template <class Fn>
class Task final : public QRunnable {
 public:
  explicit Task(Fn fn) : fn_(std::move(fn)) { setAutoDelete(true); }
  void run() override { fn_(); }

 private:
  Fn fn_;
};

template <class Fn>
void start_on_pool(QThreadPool& pool, Fn fn) {
  pool.start(new Task<Fn>(std::move(fn)));
}

}  // namespace detail

// The type `apply` receives for a job: its value as a Result.
template <class Job>
using JobResult = typename detail::as_result<std::invoke_result_t<Job&>>::type;

// The same on a pool of the caller's, for work that holds its thread long.
template <class Job, class Apply>
void run_job_on(QThreadPool& pool, QObject* receiver, Job job, Apply apply) {
  detail::job_started();
  detail::start_on_pool(
      pool, [receiver = QPointer<QObject>(receiver), job = std::move(job), apply = std::move(apply)]() mutable {
        auto value = std::make_shared<JobResult<Job>>(detail::run_caught(job));
        // The guard is read only on the UI thread, where the receiver lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver = std::move(receiver), apply = std::move(apply), value = std::move(value)]() mutable {
              if (receiver) apply(std::move(*value));
              detail::job_finished();
            },
            Qt::QueuedConnection);
      });
}

template <class Job, class Apply>
void run_job(QObject* receiver, Job job, Apply apply) {
  run_job_on(*QThreadPool::globalInstance(), receiver, std::move(job), std::move(apply));
}

}  // namespace lumivore::jobs
