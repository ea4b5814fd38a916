/*
 * Starts detached, named threads, and builds the callables that the scan and archive loops run. It
 * also offers a one-off lookup of an agent's newest usage time on a separate connection.
 */
#include "store/worker_threads.h"

#include <pthread.h>

#include <system_error>
#include <thread>
#include <utility>

#include "archive/archive.h"
#include "base/memory.h"
#include "index/reader.h"

namespace lumivore::shell {

lumivore_core::Result<void> start_named_thread(const std::string& name, std::function<void()> body) {
  try {
    std::thread thread([name, body = std::move(body)] {
      // Linux thread names are limited to 15 bytes plus the terminator, so longer names are cut;
      // the new thread sets its own name before running the body.
      pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      body();
    });
    // Once detached, nothing joins the thread, so any wait for its end has to come from the body
    // itself, as WorkerGroup arranges.
    thread.detach();
    return {};
  } catch (const std::system_error& e) {
    return lumivore_core::fail(lumivore_core::Error(e.what()).context("start thread " + name));
  }
}

ScanLoopDeps scanner_loop_deps(lumivore_core::scan::Scanner& scanner) {
  ScanLoopDeps deps;
  // The scanner is captured by reference, so it must outlive these deps.
  deps.scan = [&scanner](const lumivore_core::scan::Progress& progress) { return scanner.scan(progress); };
  deps.return_memory = [&scanner] { scanner.return_memory(); };
  return deps;
}

ArchiveLoopDeps archive_loop_deps(std::filesystem::path archive_path) {
  ArchiveLoopDeps deps;
  deps.sync = [path = std::move(archive_path)] {
    // The progress callback ignores both counts.
    return lumivore_core::archive::sync_all(path, [](std::uint64_t, std::uint64_t) {});
  };
  deps.return_memory = [] { lumivore_core::memory::release_free_memory(); };
  return deps;
}

std::int64_t last_usage_ts(const std::filesystem::path& index_path, lumivore_core::model::Agent agent) {
  auto db = lumivore_core::index::Reader::open(index_path);
  // A missing or unopenable index gives 0 rather than an error, as does a failed lookup.
  if (!db) return 0;
  auto last = db.value().last_use(agent);
  return last ? last.value() : 0;
}

}  // namespace lumivore::shell
