#include "jobs/pending.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <atomic>

namespace lumivore::jobs {
namespace {

std::atomic<int> pending{0};

}  // namespace

int pending_jobs() { return pending.load(std::memory_order_acquire); }

bool wait_until_idle(std::chrono::milliseconds limit, int kept) {
  QDeadlineTimer deadline(limit);
  for (;;) {
    while (pending_jobs() > kept) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    // What the last hand-overs queued (notifications, posts) runs too, and
    // may start the next jobs: those are waited for as well.
    QCoreApplication::processEvents();
    if (pending_jobs() <= kept) return true;
  }
}

namespace detail {

void job_started() { pending.fetch_add(1, std::memory_order_acq_rel); }
void job_finished() { pending.fetch_sub(1, std::memory_order_acq_rel); }

}  // namespace detail
}  // namespace lumivore::jobs
