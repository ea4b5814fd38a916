// What one scan pass plans, reports and counts.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapters/adapter.h"
#include "model/file_ref.h"
#include "model/parse_state.h"

namespace lumivore_core::scan {

using Adapters = std::vector<std::unique_ptr<adapters::Adapter>>;

// Where a job's lines come from.
enum class LineOrigin {
  Log,      // the log file
  Archive,  // the archived copy of a log that exists only there
};

// One planned parse.
struct ScanJob {
  std::size_t adapter = 0;  // position in the scanner's adapters list
  adapters::FileRef file;
  std::uint64_t start = 0;  // byte offset the parse starts at
  adapters::ParseState state;  // a fresh one when parsing from the start
  LineOrigin origin = LineOrigin::Log;
};

// A log the pass could not read whole.
struct ScanFailure {
  std::string file;    // the log's path text
  std::string reason;  // the parse's error chain, or what was skipped

  friend bool operator==(const ScanFailure&, const ScanFailure&) = default;
};

// A pass keeps this many failures; the rest are only counted.
inline constexpr std::size_t kKeptFailures = 20;

// The result of one pass.
struct ScanStats {
  std::uint64_t discovered = 0;  // files the adapters found, plus gone files planned
  std::uint64_t parsed = 0;      // jobs whose parse gave a delta
  std::uint64_t messages = 0;    // messages of those deltas
  std::uint64_t usage_rows = 0;  // usage rows of those deltas
  std::uint64_t errors = 0;      // jobs whose parse failed
  std::chrono::nanoseconds elapsed{0};
  // The first kKeptFailures failures in job order: failed parses, and parsed
  // logs with over-long lines skipped. failures_total counts them all.
  std::vector<ScanFailure> failures{};
  std::uint64_t failures_total = 0;

  friend bool operator==(const ScanStats&, const ScanStats&) = default;
};

// Called with (jobs done, jobs in total), on the scanning thread only.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

}  // namespace lumivore_core::scan
