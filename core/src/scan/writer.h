// The second half of a scan pass: the planned jobs are parsed on the parse
// pool while the scanning thread writes their results in batches. The two
// sides meet in a bounded channel, so memory stays flat when parsing
// outruns writing: at most the 8 queued results and the batch are held.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "index/db.h"
#include "base/error.h"
#include "model/model.h"
#include "scan/channel.h"
#include "scan/job.h"
#include "scan/pool.h"

namespace lumivore_core::scan {

inline constexpr std::size_t kChannelCapacity = 8;
// A batch is written at the first of: more than kRowLimit message and usage
// rows, kDeltaLimit deltas, or more than kTimeLimit since it began.
inline constexpr std::uint64_t kRowLimit = 20000;
inline constexpr std::size_t kDeltaLimit = 256;
inline constexpr std::chrono::milliseconds kTimeLimit{500};
// A pass of this many jobs or more hands the page cache back at its end.
inline constexpr std::uint64_t kShrinkJobs = 101;

using Clock = std::chrono::steady_clock;
using ParseResult = Result<model::FileDelta>;
using ResultChannel = BoundedChannel<ParseResult>;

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

// Runs one job's parse on the calling pool thread and sends its outcome; an
// adapter that throws counts as that file's failure. The outcome is dropped
// when the receiver is gone.
void parse_job(const Parsers& parsers, ResultChannel& channel, ScanJob& job);

// Hands the jobs to the pool, newest first, and closes the channel once
// every job has sent its outcome. Runs on its own thread, not a pool one.
void parse_driver_thread(const Parsers& parsers, ParsePool& pool, std::vector<ScanJob>& jobs,
                         ResultChannel& channel);

// The parse and write phases of a pass with at least one job, after
// progress(0, total). Fills parsed, messages, usage_rows and errors. Returns
// the error of the first failed write, or of refresh_auto; batches written
// before a failed one stay written.
Result<void> write_deltas(index::Db& db, const Adapters& adapters, const adapters::LineSource& archived,
                          ParsePool& pool, std::vector<ScanJob> jobs, ScanStats& stats, const Progress& progress,
                          std::uint64_t total);

// The write side of write_deltas over any sink with apply(span of deltas),
// refresh_auto() and shrink(), with the clock passed in.
template <class Sink, class Now>
Result<void> write_results(ResultChannel& channel, Sink& sink, ScanStats& stats, const Progress& progress,
                           std::uint64_t total, Now now) {
  Batch batch(now());
  std::uint64_t done = 0;
  while (std::optional<ParseResult> result = channel.receive()) {
    ++done;
    if (*result) {
      ++stats.parsed;
      stats.messages += (*result)->messages.size();
      stats.usage_rows += (*result)->usage.size();
      batch.add(std::move(**result));
    } else {
      ++stats.errors;
    }
    if (batch.due(now())) {
      if (auto written = sink.apply(batch.deltas()); !written) {
        // The parses still running find no receiver and drop their results.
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
