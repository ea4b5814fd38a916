#include "scan/writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "adapters/helpers.h"
#include "archive/archive.h"
#include "base/ai_scratch.h"
#include "base/utf8.h"
#include "scan/identity.h"

namespace lumivore_core::scan {
namespace {

ParseResult parse_guarded(const adapters::Adapter& adapter, const adapters::LineSource& lines, ScanJob& job) {
  // One malformed log must not take the whole pass down with it.
  try {
    return adapter.parse(job.file, job.start, std::move(job.state), lines);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unknown exception");
  }
}

// The index as the writer's sink.
struct IndexSink {
  index::Writer& index;
  Result<void> apply(std::span<const model::FileDelta> batch) { return index.apply(batch); }
  Result<std::int64_t> refresh_auto() {
    // The refresh reads the sessions as the whole pass left them.
    LV_CHECK(index.end_bulk());
    return index.refresh_auto(ai_scratch::dirs);
  }
  void shrink() { index.shrink(); }
};

}  // namespace

void parse_job(const Parsers& parsers, ResultChannel& channel, std::size_t i, ScanJob& job) {
  const adapters::LineSource& lines =
      job.origin == LineOrigin::Archive ? parsers.archived : adapters::log_files();
  std::string path = utf8::lossy(job.file.path.native());
  const bool from_log = job.origin == LineOrigin::Log;
  const std::optional<LogIdentity> before = from_log ? log_identity(job.file.path, 0) : std::nullopt;
  ParseResult result = parse_guarded(*parsers.adapters[job.adapter], lines, job);
  if (result) adapters::drop_absurd_counts(*result);
  // The state remembers which file its offset belongs to. A log replaced
  // while it was read is read again by the next pass.
  if (from_log && result) {
    const std::optional<LogIdentity> after = log_identity(job.file.path, result->offset);
    if (before && after && !before->same_file(*after)) {
      result = fail("the log was replaced while it was read");
    } else {
      result->state = with_identity(result->state, after);
    }
  }
  // The earlier content of a log is a session of its own: under the log's
  // key it would replace the transcript of what the log holds now.
  if (const std::optional<std::uint64_t> generation = archive::earlier_generation(path);
      generation && result && !result->key.empty()) {
    result->key = archive::earlier_path(result->key, *generation);
  }
  channel.send(Parsed{i, std::move(path), std::move(result)});
}

void parse_driver_thread(const Parsers& parsers, ParsePool& pool, std::vector<ScanJob>& jobs,
                         ResultChannel& channel, JobWindow& window) {
  // Each pool thread takes the next job in list order, so the newest files
  // are parsed first and no thread runs two parses at once.
  std::atomic<std::size_t> next{0};
  pool.run([&] {
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= jobs.size() || !window.wait_turn(i)) return false;
    parse_job(parsers, channel, i, jobs[i]);
    return true;
  });
  channel.close_senders();
}

bool is_bulk(std::span<const ScanJob> jobs) {
  if (jobs.size() >= kBulkJobs) return true;
  std::uint64_t bytes = 0;
  for (const ScanJob& job : jobs) bytes += job.file.size - std::min(job.file.size, job.start);
  return bytes >= kBulkBytes;
}

std::string lost_lines_text(const model::FileDelta& delta) {
  std::string out;
  const auto add = [&out](std::uint64_t n, std::string_view one, std::string_view many) {
    if (n == 0) return;
    if (!out.empty()) out += ", ";
    out += std::to_string(n);
    out += n == 1 ? one : many;
  };
  add(delta.skipped_lines, " over-long line skipped", " over-long lines skipped");
  add(delta.damaged_lines, " damaged line", " damaged lines");
  return out;
}

void add_failure(ScanStats& stats, std::string file, std::string reason) {
  ++stats.failures_total;
  if (stats.failures.size() < kKeptFailures) stats.failures.push_back({std::move(file), std::move(reason)});
}

Result<void> write_deltas(index::Writer& index, const Adapters& adapters, const adapters::LineSource& archived,
                          ParsePool& pool, std::vector<ScanJob> jobs, ScanStats& stats, const Progress& progress,
                          std::uint64_t total) {
  const Parsers parsers{adapters, archived};
  // Decided before the driver thread owns the jobs.
  if (is_bulk(jobs)) LV_CHECK(index.begin_bulk());
  ResultChannel channel(kChannelCapacity);
  JobWindow window;
  // Declared after the jobs and the channel it uses: joined before they go.
  std::jthread driver;
  try {
    driver = std::jthread([&] { parse_driver_thread(parsers, pool, jobs, channel, window); });
  } catch (const std::system_error& e) {
    (void)index.end_bulk();
    return fail(Error(e.what()).context("start the parse driver"));
  }
  IndexSink sink{index};
  Result<void> written = write_results(channel, window, sink, stats, progress, total, [] { return Clock::now(); });
  // After a failed batch what was written before it is still completed.
  Result<void> ended = index.end_bulk();
  if (!written) return written;
  return ended;
}

}  // namespace lumivore_core::scan
