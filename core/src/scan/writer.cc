#include "scan/writer.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "base/utf8.h"

namespace lumivore_core::scan {
namespace {

ParseResult parse_guarded(const adapters::Adapter& adapter, const adapters::LineSource& lines, ScanJob& job) {
  // One malformed log must not take the whole pass down with it.
  try {
    return adapter.parse(job.file, job.start, std::move(job.state), lines);
  } catch (const std::exception& e) {
    return fail(Error(e.what()).context("parse " + utf8::lossy(job.file.path.native())));
  } catch (...) {
    return fail(Error("unknown exception").context("parse " + utf8::lossy(job.file.path.native())));
  }
}

// The index as the writer's sink.
struct DbSink {
  index::Db& db;
  Result<void> apply(std::span<const model::FileDelta> batch) { return db.apply(batch); }
  Result<std::int64_t> refresh_auto() { return db.refresh_auto(); }
  void shrink() { db.shrink(); }
};

}  // namespace

void parse_job(const Parsers& parsers, ResultChannel& channel, ScanJob& job) {
  const adapters::LineSource& lines =
      job.origin == LineOrigin::Archive ? parsers.archived : adapters::log_files();
  channel.send(parse_guarded(*parsers.adapters[job.adapter], lines, job));
}

void parse_driver_thread(const Parsers& parsers, ParsePool& pool, std::vector<ScanJob>& jobs,
                         ResultChannel& channel) {
  // Each pool thread takes the next job in list order, so the newest files
  // are parsed first and no thread runs two parses at once.
  std::atomic<std::size_t> next{0};
  pool.run([&] {
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= jobs.size()) return false;
    parse_job(parsers, channel, jobs[i]);
    return true;
  });
  channel.close_senders();
}

Result<void> write_deltas(index::Db& db, const Adapters& adapters, const adapters::LineSource& archived,
                          ParsePool& pool, std::vector<ScanJob> jobs, ScanStats& stats, const Progress& progress,
                          std::uint64_t total) {
  const Parsers parsers{adapters, archived};
  ResultChannel channel(kChannelCapacity);
  // Declared after the jobs and the channel it uses: joined before they go.
  std::jthread driver;
  try {
    driver = std::jthread([&] { parse_driver_thread(parsers, pool, jobs, channel); });
  } catch (const std::system_error& e) {
    return fail(Error(e.what()).context("start the parse driver"));
  }
  DbSink sink{db};
  return write_results(channel, sink, stats, progress, total, [] { return Clock::now(); });
}

}  // namespace lumivore_core::scan
