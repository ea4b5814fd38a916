// The incremental reader of JSON Lines logs. A log only grows: each parse
// reads the complete lines after the offset the previous parse stopped at,
// and leaves a line still being written for the next one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <type_traits>

#include "base/error.h"

namespace lumivore_core::adapters {

// A borrowed line callback: called with a line's bytes (its line feed, and a
// carriage return before it, included) and the byte offset of its first
// byte in the log. The view is valid only during the call. The callable
// must outlive the callback; passing a lambda straight to a reader is the
// intended use. `R` is what the callable returns.
template <class R>
class BasicLineCallback {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, BasicLineCallback> &&
             std::is_invocable_r_v<R, F&, std::string_view, std::uint64_t>)
  BasicLineCallback(F&& f)  // NOLINT(google-explicit-constructor)
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* obj, std::string_view line, std::uint64_t offset) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(obj))(line, offset);
        }) {}

  R operator()(std::string_view line, std::uint64_t offset) const { return call_(obj_, line, offset); }

 private:
  void* obj_;
  R (*call_)(void*, std::string_view, std::uint64_t);
};

using LineCallback = BasicLineCallback<void>;
// Returns false to stop the reading after that line.
using LineHandler = BasicLineCallback<bool>;

struct LinesRead {
  // Just past the last complete line consumed: where the next read resumes.
  std::uint64_t end = 0;
  // Lines passed over without a call because they outgrew the line limit.
  std::uint64_t skipped = 0;
};

// A line that reaches this many bytes without a line feed is not buffered
// further: its bytes are read over until its line feed arrives, and it is
// then consumed without a call and counted in `skipped`. One corrupt log
// must not take the process's memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

// Calls `callback` for every complete line of `path` from byte `start` on,
// in order. A last line without a line feed is not consumed. A `start` at
// or past the end gives no call and returns `start`. Opening and read errors
// are returned as they are (a missing file is the not-found error); lines
// delivered before a read error stay delivered.
Result<LinesRead> for_each_line(const std::filesystem::path& path, std::uint64_t start, LineCallback callback);

// Where a parse reads its lines from: the log itself, or the archived copy
// of a log that exists only there (the scanner decides which, per job).
class LineSource {
 public:
  virtual ~LineSource() = default;
  // As for_each_line, over this source's copy of `path`.
  virtual Result<LinesRead> lines(const std::filesystem::path& path, std::uint64_t start,
                                  LineCallback callback) const = 0;
};

// The log files themselves, through for_each_line.
const LineSource& log_files();

// The log file alone, for a copy of its raw lines: a missing file is the
// not-found error (never the archived copy), no line is too long, and the
// handler may stop the reading, which then ends just past the line it
// stopped at.
Result<LinesRead> read_file_lines(const std::filesystem::path& path, std::uint64_t start, LineHandler handler);

namespace detail {
// As above with the line limit as a parameter, for tests.
Result<LinesRead> for_each_line(const std::filesystem::path& path, std::uint64_t start, LineCallback callback,
                                std::size_t max_line);
}  // namespace detail

}  // namespace lumivore_core::adapters
