#include "scan/pool.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_scheduler_observer.h>
#include <pthread.h>

#include <algorithm>
#include <barrier>
#include <latch>
#include <string>
#include <thread>

namespace lumivore_core::scan {

std::size_t pool_size(std::optional<unsigned> processors) {
  if (!processors || *processors == 0) return 2;
  return std::clamp<std::size_t>(*processors / 2, 2, 4);
}

namespace {

// Names each thread after its slot in the pool's arena when it joins.
class ThreadNamer : public tbb::task_scheduler_observer {
 public:
  explicit ThreadNamer(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) { observe(true); }
  ~ThreadNamer() override { observe(false); }

  void on_scheduler_entry(bool /*is_worker*/) override {
    const std::string name = "qw-parse-" + std::to_string(tbb::this_task_arena::current_thread_index());
    pthread_setname_np(pthread_self(), name.c_str());
  }
};

}  // namespace

// The arena reserves no slot for a calling thread, so only its own workers
// ever run parses. The global limit is raised to fit them: by default the
// scheduler keeps one worker fewer than there are processors, which on a
// two-processor machine would leave the pool a single thread.
struct ParsePool::Impl {
  explicit Impl(std::size_t threads)
      : limit(tbb::global_control::max_allowed_parallelism,
              std::max<std::size_t>(static_cast<std::size_t>(tbb::info::default_concurrency()), threads + 1)),
        arena(static_cast<int>(threads), 0) {
    arena.initialize();
    namer = std::make_unique<ThreadNamer>(arena);
  }
  ~Impl() { namer.reset(); }

  tbb::global_control limit;
  tbb::task_arena arena;
  std::unique_ptr<ThreadNamer> namer;
};

ParsePool::ParsePool(std::size_t threads) : threads_(threads), impl_(std::make_unique<Impl>(threads)) {}

ParsePool::~ParsePool() = default;

Result<std::unique_ptr<ParsePool>> ParsePool::make() {
  const unsigned n = std::thread::hardware_concurrency();
  return make(pool_size(n == 0 ? std::nullopt : std::optional<unsigned>(n)));
}

Result<std::unique_ptr<ParsePool>> ParsePool::make(std::size_t threads) {
  try {
    return std::unique_ptr<ParsePool>(new ParsePool(threads));
  } catch (const std::exception& e) {
    return fail(std::string("start the parse pool: ") + e.what());
  }
}

void ParsePool::run_per_thread(const std::function<void()>& work) {
  std::latch finished(1);
  impl_->arena.enqueue([&] {
    try {
      tbb::parallel_for(std::size_t{0}, threads_, [&](std::size_t) { work(); }, tbb::simple_partitioner());
    } catch (...) {
      // Only the scheduler itself can throw here (out of memory); the
      // waiting caller must still be released.
    }
    finished.count_down();
  });
  finished.wait();
}

void ParsePool::run(const std::function<bool()>& body) {
  run_per_thread([&] {
    while (body()) {
    }
  });
}

void ParsePool::run_on_each_thread(const std::function<void()>& task) {
  // Each call waits at the barrier until all have arrived, so no thread can
  // take a second one: the calls land on as many distinct threads.
  std::barrier sync(static_cast<std::ptrdiff_t>(threads_));
  run_per_thread([&] {
    task();
    sync.arrive_and_wait();
  });
}

}  // namespace lumivore_core::scan
