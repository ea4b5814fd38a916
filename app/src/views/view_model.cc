/*
 * Counts live view models in one process-wide atomic and combines repeated notify calls into a
 * single posted changed signal.
 */
#include "views/view_model.h"

#include <atomic>

#include "jobs/post.h"

namespace lumivore::views {
namespace {

std::atomic<int> live{0};

}  // namespace

ViewModel::ViewModel(QObject* parent) : QObject(parent) { live.fetch_add(1, std::memory_order_relaxed); }

ViewModel::~ViewModel() { live.fetch_sub(1, std::memory_order_relaxed); }

int ViewModel::live_count() { return live.load(std::memory_order_relaxed); }

void ViewModel::notify() {
  if (notify_queued_) return;
  notify_queued_ = true;
  jobs::post(this, [this] {
    // The flag is cleared before emitting, so a handler that notifies again queues a new signal
    // rather than being dropped.
    notify_queued_ = false;
    Q_EMIT changed();
  });
}

}  // namespace lumivore::views
