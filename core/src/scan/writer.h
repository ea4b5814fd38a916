// The second half of a scan pass: the planned jobs are parsed on the parse
// pool while the scanning thread writes their results in batches, in job
// order whatever order the parses finish in (so a usage row two logs share
// always lands with the same one). The two sides meet in a bounded channel,
// and a parse starts only within kReorderWindow jobs of the oldest result
// not yet batched, so memory stays flat when parsing outruns writing: at
// most that many results and the batch are held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "index/writer.h"
#include "base/error.h"
#include "model/model.h"
#include "scan/channel.h"
#include "scan/job.h"
#include "scan/pool.h"

namespace lumivore_core::scan {

inline constexpr std::size_t kChannelCapacity = 8;
inline constexpr std::size_t kReorderWindow = 2 * kChannelCapacity;
// A batch is written at the first of: more than kRowLimit message and usage
// rows, kDeltaLimit deltas, or more than kTimeLimit since it began.
inline constexpr std::uint64_t kRowLimit = 20000;
inline constexpr std::size_t kDeltaLimit = 256;
inline constexpr std::chrono::milliseconds kTimeLimit{500};
// A pass of this many jobs or more hands the page cache back at its end.
inline constexpr std::uint64_t kShrinkJobs = 101;

// A pass of this many jobs, or of this many bytes to read, is written as a
// bulk pass (index::Writer::begin_bulk).
inline constexpr std::size_t kBulkJobs = kShrinkJobs;
inline constexpr std::uint64_t kBulkBytes = std::uint64_t{32} << 20;

using Clock = std::chrono::steady_clock;
using ParseResult = Result<model::FileDelta>;

// One job's outcome as it travels to the writer.
struct Parsed {
  std::size_t job = 0;  // the job's position in the pass's list
  std::string file;     // the log's path text, for a failure report
  ParseResult result;
};
using ResultChannel = BoundedChannel<Parsed>;

// Holds back the parse of job i until i is less than kReorderWindow (or
// `width`) jobs ahead of the oldest one the writer still waits for.
class JobWindow {
 public:
  explicit JobWindow(std::size_t width = kReorderWindow) : width_(width) {}
  JobWindow(const JobWindow&) = delete;
  JobWindow& operator=(const JobWindow&) = delete;

  // Waits for job i's turn; false once the writer has stopped.
  bool wait_turn(std::size_t i) {
    std::unique_lock lock(mu_);
    moved_.wait(lock, [&] { return stopped_ || i < oldest_ + width_; });
    return !stopped_;
  }
  // Every job before `oldest` is with the writer.
  void advance(std::size_t oldest) {
    {
      std::lock_guard lock(mu_);
      oldest_ = oldest;
    }
    moved_.notify_all();
  }
  // The writer stops: nobody waits any more.
  void stop() {
    {
      std::lock_guard lock(mu_);
      stopped_ = true;
    }
    moved_.notify_all();
  }

 private:
  const std::size_t width_;
  std::mutex mu_;
  std::condition_variable moved_;
  std::size_t oldest_ = 0;
  bool stopped_ = false;
};

// The deltas received since the last write, in the order received.
class Batch {
 public:
  explicit Batch(Clock::time_point now) : started_(now) {}

  void add(model::FileDelta delta) {
    rows_ += delta.messages.size() + delta.usage.size();
    deltas_.push_back(std::move(delta));
  }
  bool due(Clock::time_point now) const {
    return rows_ > kRowLimit || deltas_.size() >= kDeltaLimit || now - started_ > kTimeLimit;
  }
  std::span<const model::FileDelta> deltas() const { return deltas_; }
  // Empties the batch and starts its timer again.
  void restart(Clock::time_point now) {
    deltas_.clear();
    rows_ = 0;
    started_ = now;
  }

 private:
  std::vector<model::FileDelta> deltas_;
  std::uint64_t rows_ = 0;
  Clock::time_point started_;
};

// The adapters of a pass, and where jobs from the archive read their lines.
struct Parsers {
  const Adapters& adapters;
  const adapters::LineSource& archived;
};

// Runs the parse of job i on the calling pool thread and sends its outcome; an
// adapter that throws counts as that file's failure. The outcome is dropped
// when the receiver is gone.
void parse_job(const Parsers& parsers, ResultChannel& channel, std::size_t i, ScanJob& job);

// Hands the jobs to the pool, newest first, and closes the channel once
// every job has sent its outcome. Runs on its own thread, not a pool one.
void parse_driver_thread(const Parsers& parsers, ParsePool& pool, std::vector<ScanJob>& jobs,
                         ResultChannel& channel, JobWindow& window);

// Whether the pass's jobs make a bulk pass.
bool is_bulk(std::span<const ScanJob> jobs);

// What a parsed log lost, as "2 over-long lines skipped, 1 damaged line";
// empty when it lost nothing.
std::string lost_lines_text(const model::FileDelta& delta);

// Counts a failure, keeping the first kKeptFailures.
void add_failure(ScanStats& stats, std::string file, std::string reason);

// The parse and write phases of a pass with at least one job, after
// progress(0, total). Fills parsed, messages, usage_rows and errors. Returns
// the error of the first failed write, or of refresh_auto; batches written
// before a failed one stay written.
Result<void> write_deltas(index::Writer& index, const Adapters& adapters, const adapters::LineSource& archived,
                          ParsePool& pool, std::vector<ScanJob> jobs, ScanStats& stats, const Progress& progress,
                          std::uint64_t total);

// The write side of write_deltas over any sink with apply(span of deltas),
// refresh_auto() and shrink(), with the clock passed in. Results are taken
// into the batch in job order; `window` learns how far that has come.
template <class Sink, class Now>
Result<void> write_results(ResultChannel& channel, JobWindow& window, Sink& sink, ScanStats& stats,
                           const Progress& progress, std::uint64_t total, Now now) {
  Batch batch(now());
  std::uint64_t done = 0;
  std::map<std::size_t, Parsed> early;  // arrived before an older job's result
  std::size_t next = 0;                 // the job whose result is batched next
  while (std::optional<Parsed> received = channel.receive()) {
    ++done;
    early.emplace(received->job, std::move(*received));
    for (auto it = early.begin(); it != early.end() && it->first == next; it = early.erase(it), ++next) {
      Parsed& parsed = it->second;
      if (parsed.result) {
        ++stats.parsed;
        stats.messages += parsed.result->messages.size();
        stats.usage_rows += parsed.result->usage.size();
        if (std::string lost = lost_lines_text(*parsed.result); !lost.empty())
          add_failure(stats, std::move(parsed.file), std::move(lost));
        batch.add(std::move(*parsed.result));
      } else {
        ++stats.errors;
        add_failure(stats, std::move(parsed.file), parsed.result.error().to_string());
      }
    }
    window.advance(next);
    if (batch.due(now())) {
      if (auto written = sink.apply(batch.deltas()); !written) {
        // The parses still running find no receiver and drop their results.
        window.stop();
        channel.close_receiver();
        return fail(std::move(written).error());
      }
      batch.restart(now());
      if (progress) progress(done, total);
    }
  }
  LV_CHECK(sink.apply(batch.deltas()));
  LV_CHECK(sink.refresh_auto());
  if (total >= kShrinkJobs) sink.shrink();
  if (progress) progress(done, total);
  return {};
}

}  // namespace lumivore_core::scan
