// The worker threads launch starts: detached and never joined in the
// application, yet a test can stop them and wait until every one has
// ended, so none outlives the temporary home it ran in.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "base/error.h"

namespace lumivore::shell {

class WorkerGroup {
 public:
  // Starts a named detached thread running `body` with the group's stop.
  static lumivore_core::Result<void> start(const std::shared_ptr<WorkerGroup>& group, const std::string& name,
                                           std::function<void(std::stop_token)> body);

  void request_stop() { stop_.request_stop(); }
  // Waits until every thread started in the group has returned.
  void wait();

 private:
  void ended();

  std::stop_source stop_;
  std::mutex mu_;
  std::condition_variable all_ended_;
  int running_ = 0;
};

}  // namespace lumivore::shell
