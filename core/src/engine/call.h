// How every engine runs its agent tool: one child process per call, in a
// process group of its own, in the scratch directory, with the login
// shell's PATH; its output captured whole; ended by the thread's time limit
// or cancel flag; and its whole group killed when the call ends, so nothing
// the tool started outlives the call.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore_core::engine {

struct CallOutput {
  std::string out;  // standard output, invalid UTF-8 replaced
  std::string err;  // standard error, likewise
  std::optional<int> exit_code;  // none when a signal ended the process
  double secs = 0;  // from the start of the call until the output was taken
};

// A shared flag, false when made and never reset; copies share it.
class Cancel {
 public:
  Cancel() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void cancel() const { flag_->store(true, std::memory_order_relaxed); }
  bool cancelled() const { return flag_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

inline constexpr std::chrono::seconds kDefaultTimeout{600};

class LimitsGuard;

// The limits of engine calls on the calling thread.
struct Limits {
  std::chrono::nanoseconds timeout = kDefaultTimeout;
  std::optional<Cancel> cancel;

  // Makes these the calling thread's limits until the guard is dropped.
  static LimitsGuard set(std::chrono::nanoseconds timeout, std::optional<Cancel> cancel = std::nullopt);
  // The calling thread's limits (the defaults on a thread that set none).
  static Limits current();
};

// Puts back the limits that were current when it was made; nested guards
// restore in reverse order.
class [[nodiscard]] LimitsGuard {
 public:
  explicit LimitsGuard(Limits previous) : previous_(std::move(previous)) {}
  ~LimitsGuard();
  LimitsGuard(const LimitsGuard&) = delete;
  LimitsGuard& operator=(const LimitsGuard&) = delete;

 private:
  Limits previous_;
};

// Runs `program` with `args` in the scratch directory. `input`, redacted,
// is written to its standard input (the null device without one). Fails
// with "启动 {program} 失败" when it cannot start, "{name} 运行超过 {n} 分钟，已停止"
// at the thread's time-out and "已取消" when the thread's cancel flag is set;
// an exit status, whatever it is, is reported, not judged. Blocks the
// calling thread.
Result<CallOutput> call(const std::filesystem::path& program, std::span<const std::string> args,
                        std::optional<std::string_view> input);

// "{file name} 运行超过 {n} 分钟，已停止", n the whole seconds over 60
// rounded up; a program without a file name is shown whole.
std::string timeout_message(const std::filesystem::path& program, std::chrono::nanoseconds timeout);

// SIGKILL to the process group of every call's child still running.
void stop_all();

// The PATH under which the agent tools are found and run: the login
// shell's, else the process's own, else empty. Computed once per process.
const std::string& agent_path();

// The first entry of `agent_path()` holding a regular file of that name
// (links followed); an empty entry is the current directory.
std::optional<std::filesystem::path> find_in_path(std::string_view name);
// The same lookup over a given PATH text.
std::optional<std::filesystem::path> find_in_path(std::string_view name, std::string_view search_path);

// The scratch directory (ai_scratch::dir()), created with mode 0700 when
// missing; refused when it is a link, not a directory or not the user's own.
Result<std::filesystem::path> scratch_dir();

}  // namespace lumivore_core::engine
