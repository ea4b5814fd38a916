// The scanner's parse pool: two to four threads named "qw-parse-{n}" on
// oneTBB, which live as long as the pool. Only the adapters' parses run on
// them; every database write stays on the scanning thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.h"

namespace lumivore_core::scan {

// Half the processors, held to 2..4; 2 when the count is unknown.
std::size_t pool_size(std::optional<unsigned> processors);

class ParsePool {
 public:
  // A pool of pool_size(<the machine's processor count>) threads.
  static Result<std::unique_ptr<ParsePool>> make();
  static Result<std::unique_ptr<ParsePool>> make(std::size_t threads);
  ~ParsePool();
  ParsePool(const ParsePool&) = delete;
  ParsePool& operator=(const ParsePool&) = delete;

  std::size_t threads() const { return threads_; }

  // Calls `body` on the pool's threads until it returns false, each thread
  // looping on its own, and returns once every call has returned. The
  // calling thread only waits: it must not be a pool thread. `body` must not
  // throw.
  void run(const std::function<bool()>& body);

  // Runs `task` once on each of the pool's threads (to hand back per-thread
  // memory between passes) and waits for all of them.
  void run_on_each_thread(const std::function<void()>& task);

 private:
  struct Impl;
  explicit ParsePool(std::size_t threads);
  // Runs `work` as many times as there are threads, spread over them, and
  // waits for all of them.
  void run_per_thread(const std::function<void()>& work);

  std::size_t threads_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumivore_core::scan
