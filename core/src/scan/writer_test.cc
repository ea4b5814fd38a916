/*
 * Tests the writer that drains parse results from a channel and applies them to a sink in job
 * order, whatever order they arrive in. A batch is flushed when its rows pass 20000, when more
 * than 500 ms have passed since the last flush, or when it reaches 256 deltas. Each run ends with
 * one final write, then refresh_auto and a last progress call with done equal to total. A failed
 * apply stops the run before any later write, refresh or shrink. The file also checks how failures
 * are kept, how JobWindow holds back later jobs, when shrink is called and where is_bulk draws its
 * limits.
 */
#include "scan/writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>


namespace lumivore_core::scan {
namespace {

using Call = std::pair<std::uint64_t, std::uint64_t>;

using std::chrono::milliseconds;

// The messages and usage rows are default-constructed; only how many there are matters to these
// tests.
model::FileDelta delta_with(std::string path, std::size_t messages, std::size_t usage = 0) {
  model::FileDelta d;
  d.path = std::move(path);
  d.messages.resize(messages);
  d.usage.resize(usage);
  return d;
}

// One received result of a script: a delta (with its rows) or an error,
// arriving at a time after the writer started.
struct Step {
  std::size_t rows;  // messages + usage rows; ignored for errors
  bool error;
  // What the fake clock reads once this result has been counted, measured from a start of 0 ms.
  std::int64_t at_ms;
};

// Records what the writer asks of it; `fail_at` makes that apply (counting
// from 1) fail.
struct FakeSink {
  std::vector<std::vector<std::string>> applied;
  int refreshed = 0;
  int shrunk = 0;
  int fail_at = 0;
  Result<void> apply(std::span<const model::FileDelta> batch) {
    // applied.size() + 1 is the number of the current apply, so fail_at 2 fails the second one; a
    // failing apply is not recorded, and fail_at 0 never matches.
    if (static_cast<int>(applied.size()) + 1 == fail_at) return fail("disk I/O error");
    std::vector<std::string> paths;
    for (const auto& d : batch) paths.push_back(d.path);
    applied.push_back(std::move(paths));
    return {};
  }
  Result<std::int64_t> refresh_auto() {
    ++refreshed;
    return 0;
  }
  void shrink() { ++shrunk; }
};

struct Outcome {
  std::vector<std::vector<std::string>> applied;
  std::vector<Call> progress;
  ScanStats stats;
  bool ok;
  int refreshed;
  int shrunk;
};

// Feeds the script through a channel from another thread, as the parse
// pool would. The writer's clock reads the arrival time of the result it
// last counted, so every rule is checked at a known time.
Outcome run_script(const std::vector<Step>& steps, int fail_at = 0) {
  ResultChannel channel(kChannelCapacity);
  JobWindow window;
  std::thread sender([&] {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // The same "f<i>" name serves as the job's path and the delta's path, so applied batches
      // list job names.
      const std::string name = "f" + std::to_string(i);
      if (steps[i].error) {
        channel.send(Parsed{i, name, fail("parse failed")});
      } else {
        channel.send(Parsed{i, name, delta_with(name, steps[i].rows)});
      }
    }
    channel.close_senders();
  });
  FakeSink sink;
  sink.fail_at = fail_at;
  Outcome out;
  const Progress progress = [&](std::uint64_t done, std::uint64_t total) { out.progress.emplace_back(done, total); };
  const auto now = [&] {
    // The results counted so far give an index into the script; with two counted, the clock reads
    // steps[1].at_ms, and with none it reads 0.
    const std::uint64_t seen = out.stats.parsed + out.stats.errors;
    return Clock::time_point{} + milliseconds(seen == 0 ? 0 : steps[seen - 1].at_ms);
  };
  // The total is the script length, which the final progress call reports as both done and total.
  out.ok = static_cast<bool>(write_results(channel, window, sink, out.stats, progress, steps.size(), now));
  // Joined only after the writer returns, since the sender thread still holds references to
  // channel and steps.
  sender.join();
  out.applied = sink.applied;
  out.refreshed = sink.refreshed;
  out.shrunk = sink.shrunk;
  return out;
}

using Batches = std::vector<std::vector<std::string>>;

// For example, in "the timer restarts", f0 at 501 ms flushes alone, f1 at 1000 ms is only 499 ms
// after that flush, and f2 at 1002 ms is 501 ms after it and flushes {f1, f2}, so the final write
// is empty.
TEST(BatchWriterTest, FlushRules) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    Batches applied;  // the last entry is the final write
  };
  const std::vector<Case> cases = {
      {"one job: one write at the end", {{5, false, 10}}, {{"f0"}}},
      {"20000 rows do not flush", {{20000, false, 1}, {0, false, 2}}, {{"f0", "f1"}}},
      {"20001 rows flush at once", {{20001, false, 1}, {0, false, 2}}, {{"f0"}, {"f1"}}},
      {"rows add up over deltas", {{10000, false, 1}, {10001, false, 2}, {3, false, 3}}, {{"f0", "f1"}, {"f2"}}},
      {"500 ms do not flush", {{1, false, 500}, {1, false, 500}}, {{"f0", "f1"}}},
      {"501 ms flush", {{1, false, 501}, {1, false, 600}}, {{"f0"}, {"f1"}}},
      {"the timer restarts at a flush",
       {{1, false, 501}, {1, false, 1000}, {1, false, 1002}},
       {{"f0"}, {"f1", "f2"}, {}}},
      {"an error adds no rows", {{20001, true, 1}, {1, false, 2}}, {{"f1"}}},
      {"an error flushes only by time, maybe an empty batch", {{1, true, 700}, {1, false, 701}}, {{}, {"f1"}}},
      {"every parse fails: one empty write", {{1, true, 1}, {1, true, 2}}, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = run_script(c.steps);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.applied, c.applied);
    // refresh_auto runs exactly once, after the final write, in every successful run.
    EXPECT_EQ(out.refreshed, 1);
    // progress after each flush and once at the end, with done = total.
    ASSERT_FALSE(out.progress.empty());
    EXPECT_EQ(out.progress.back(), Call(c.steps.size(), c.steps.size()));
    // One progress call per apply, the final write included.
    EXPECT_EQ(out.progress.size(), c.applied.size());
  }
}

// All 300 deltas carry no rows and arrive at 1 ms, so only the delta count can flush: 256 go in
// the first batch and the remaining 44 in the final one.
TEST(BatchWriterTest, The256thDeltaFlushes) {
  std::vector<Step> steps(300, Step{0, false, 1});
  const Outcome out = run_script(steps);
  ASSERT_EQ(out.applied.size(), 2u);
  EXPECT_EQ(out.applied[0].size(), 256u);
  EXPECT_EQ(out.applied[1].size(), 44u);
  EXPECT_EQ(out.progress, (std::vector<Call>{{256, 300}, {300, 300}}));
}

TEST(BatchWriterTest, FailedApplyStopsLaterBatches) {
  // Three flushes by rows, the second write fails.
  const std::vector<Step> steps = {{20001, false, 1}, {20001, false, 2}, {20001, false, 3}, {1, false, 4}};
  // The first apply succeeds with f0; the second fails, so f2's flush, the final write, refresh
  // and shrink never happen, and progress holds only the 1 of 4 reported after the first flush.
  const Outcome out = run_script(steps, /*fail_at=*/2);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.applied, (Batches{{"f0"}}));
  EXPECT_EQ(out.refreshed, 0);
  EXPECT_EQ(out.shrunk, 0);
  EXPECT_EQ(out.progress, (std::vector<Call>{{1, 4}}));

  // The final write failing: no refresh, no last progress.
  const Outcome last = run_script({{1, false, 1}}, /*fail_at=*/1);
  EXPECT_FALSE(last.ok);
  EXPECT_EQ(last.refreshed, 0);
  EXPECT_TRUE(last.progress.empty());
}

// All four results are queued before the writer runs, in the order 2, 0, 3, 1; the clock stays at
// the epoch, so only the final write flushes, and a null progress is accepted.
TEST(BatchWriterTest, ResultsAreBatchedInJobOrderWhateverTheirArrival) {
  ResultChannel channel(kChannelCapacity);
  JobWindow window;
  for (const std::size_t job : {2, 0, 3, 1}) {
    const std::string name = "f" + std::to_string(job);
    channel.send(Parsed{job, name, delta_with(name, 1)});
  }
  channel.close_senders();
  FakeSink sink;
  ScanStats stats;
  ASSERT_TRUE(write_results(channel, window, sink, stats, nullptr, 4, [] { return Clock::time_point{}; }));
  EXPECT_EQ(sink.applied, (Batches{{"f0", "f1", "f2", "f3"}}));
}

TEST(BatchWriterTest, FailuresAreKeptInJobOrderUpToTheLimit) {
  // The capacity is raised so all 32 results, sent from this same thread, fit in the channel
  // before the writer starts draining it.
  ResultChannel channel(kChannelCapacity + 30);
  JobWindow window;
  channel.send(Parsed{1, "/logs/b.jsonl", fail(Error("Permission denied").context("open"))});
  model::FileDelta skipping = delta_with("/logs/a.jsonl", 1);
  // Skipped lines make a successful parse count as a failure but not as an error, which is why
  // errors is 31 while failures_total is 32.
  skipping.skipped_lines = 2;
  channel.send(Parsed{0, "/logs/a.jsonl", std::move(skipping)});
  for (std::size_t i = 2; i < 32; ++i) channel.send(Parsed{i, "/logs/x" + std::to_string(i), fail("bad")});
  channel.close_senders();
  FakeSink sink;
  ScanStats stats;
  ASSERT_TRUE(write_results(channel, window, sink, stats, nullptr, 32, [] { return Clock::time_point{}; }));
  EXPECT_EQ(stats.errors, 31u);
  EXPECT_EQ(stats.failures_total, 32u);
  ASSERT_EQ(stats.failures.size(), kKeptFailures);
  EXPECT_EQ(stats.failures[0], (ScanFailure{"/logs/a.jsonl", "2 over-long lines skipped"}));
  EXPECT_EQ(stats.failures[1], (ScanFailure{"/logs/b.jsonl", "open: Permission denied"}));
  // a and b come first in job order, then x2 through x19, so the kept list stops at twenty
  // entries.
  EXPECT_EQ(stats.failures.back(), (ScanFailure{"/logs/x19", "bad"}));
}

TEST(JobWindowTest, AJobWaitsUntilItIsWithinTheWindow) {
  // With a window of 2, jobs 0 and 1 get their turn at once while job 2 blocks.
  JobWindow window(2);
  EXPECT_TRUE(window.wait_turn(0));
  EXPECT_TRUE(window.wait_turn(1));
  std::atomic<bool> started{false};
  std::thread late([&] {
    EXPECT_TRUE(window.wait_turn(2));
    started = true;
  });
  // The 20 ms sleep gives the late thread time to start; started still being false shows it is
  // blocked.
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_FALSE(started);
  window.advance(1);
  late.join();
  EXPECT_TRUE(started);
  // A stopped window lets nobody wait.
  std::thread stopped([&] { EXPECT_FALSE(window.wait_turn(50)); });
  window.stop();
  stopped.join();
}

TEST(BatchWriterTest, CountsAndShrinkFrom101Jobs) {
  std::vector<Step> hundred(100, Step{2, false, 1});
  hundred[7].error = true;
  const Outcome a = run_script(hundred);
  // 99 parsed results of 2 rows each give 198 messages; the failed job adds none.
  EXPECT_EQ(a.stats.parsed, 99u);
  EXPECT_EQ(a.stats.errors, 1u);
  EXPECT_EQ(a.stats.messages, 198u);
  EXPECT_EQ(a.shrunk, 0);
  std::vector<Step> more(101, Step{0, false, 1});
  // 100 jobs leave shrink uncalled, while 101 jobs call it once.
  EXPECT_EQ(run_script(more).shrunk, 1);
}

// Jobs of `size` bytes each, parsed from `start`.
std::vector<ScanJob> jobs_of(std::size_t count, std::uint64_t size, std::uint64_t start = 0) {
  std::vector<ScanJob> jobs(count);
  for (ScanJob& job : jobs) {
    job.file.size = size;
    job.start = start;
  }
  return jobs;
}

// Bulk means reaching kBulkJobs jobs, or reaching kBulkBytes bytes left to read, counted as size
// minus start over all jobs and as zero when start is past size; two jobs with 10 bytes left each
// add up to only 20 bytes.
TEST(IsBulkTest, ManyJobsOrManyBytesToRead) {
  struct Case {
    std::size_t jobs;
    std::uint64_t size;
    std::uint64_t start;
    bool bulk;
  };
  const Case cases[] = {
      {0, 0, 0, false},
      {kBulkJobs - 1, 1000, 0, false},
      {kBulkJobs, 1, 0, true},
      {1, kBulkBytes, 0, true},
      {1, kBulkBytes - 1, 0, false},
      // Only what is left to read counts: a grown log resumes at its offset.
      {2, kBulkBytes, kBulkBytes - 10, false},
      {2, kBulkBytes / 2, 0, true},
      // A start past the size (a log rewritten shorter) reads nothing.
      {1, 10, 20, false},
  };
  for (const Case& c : cases) {
    // On failure the message names the case's job count, size and start.
    EXPECT_EQ(is_bulk(jobs_of(c.jobs, c.size, c.start)), c.bulk) << c.jobs << " jobs of " << c.size << " from " << c.start;
  }
}

}  // namespace
}  // namespace lumivore_core::scan
