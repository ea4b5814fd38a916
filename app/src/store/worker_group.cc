/*
 * Counts the threads started through a group, so a caller can request a stop through the shared
 * stop source and then block until each has returned.
 */
#include "store/worker_group.h"

#include <utility>

#include "store/worker_threads.h"

namespace lumivore::shell {

lumivore_core::Result<void> WorkerGroup::start(const std::shared_ptr<WorkerGroup>& group, const std::string& name,
                                               std::function<void(std::stop_token)> body) {
  {
    std::lock_guard lock(group->mu_);
    // The count goes up before the thread exists, so the thread's own ended() can never run before
    // this increment.
    ++group->running_;
  }
  // The lambda holds a copy of the shared_ptr, keeping the group alive until the thread finishes.
  auto started = start_named_thread(name, [group, body = std::move(body)] {
    body(group->stop_.get_token());
    group->ended();
  });
  // A thread that never started never calls ended, so its count is undone here.
  if (!started) group->ended();
  return started;
}

void WorkerGroup::wait() {
  std::unique_lock lock(mu_);
  all_ended_.wait(lock, [&] { return running_ == 0; });
}

void WorkerGroup::ended() {
  std::lock_guard lock(mu_);
  if (--running_ == 0) all_ended_.notify_all();
}

}  // namespace lumivore::shell
