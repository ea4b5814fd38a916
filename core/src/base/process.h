// Child processes started without a shell: an argument vector goes to the
// program unchanged, so no text a caller passes is ever interpreted. Each
// child leads a process group of its own, so a time-out can end it together
// with everything it started.
//
// Thread safety: every function may be called from several threads at once;
// a `Child` is used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/unique_fd.h"

namespace lumivore_core::process {

// How a child ended.
struct Status {
  int code = -1;   // exit status; -1 when ended by a signal
  int signal = 0;  // the signal that ended it; 0 when it exited
  bool success() const { return signal == 0 && code == 0; }
};

// A running child with the parent's ends of its standard streams. Dropping
// a child that has not been waited for kills its process group and reaps it,
// so no path leaves a zombie or a stray process behind.
class Child {
 public:
  enum class Input { Pipe, Null };

  struct Options {
    Input input = Input::Null;
    // The child's working directory; none keeps the parent's.
    std::optional<std::filesystem::path> cwd;
    // Variables set (or replaced) in the inherited environment.
    std::vector<std::pair<std::string, std::string>> env;
  };

  // Starts argv[0] (searched in PATH only when it holds no "/", as execvp
  // does) with the parent's environment. Standard output and error are
  // always pipes; standard input is a pipe or the null device. Fails with
  // the operating system's error when the program cannot be started.
  static Result<Child> spawn(const std::vector<std::string>& argv, Input input);
  static Result<Child> spawn(const std::vector<std::string>& argv, const Options& options);

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  // The parent's ends; stdin is non-blocking, the others blocking. Invalid
  // once the caller has reset them.
  UniqueFd& stdin_fd() { return in_; }
  UniqueFd& stdout_fd() { return out_; }
  UniqueFd& stderr_fd() { return err_; }

  // Sends `sig` to the child's whole process group.
  void kill_group(int sig);
  // Blocks until the child has ended.
  Result<Status> wait();
  // Like wait, but gives none when the child is still running at `deadline`.
  Result<std::optional<Status>> wait_until(std::chrono::steady_clock::time_point deadline);
  // Whether the child has ended, without blocking and without reaping it:
  // until `wait` reaps it, its process id (and so its group's id) cannot
  // be handed to another process.
  Result<bool> ended() const;

 private:
  Child() = default;
  void reap_now();

  pid_t pid_ = -1;  // -1 once reaped
  UniqueFd in_;
  UniqueFd out_;
  UniqueFd err_;
};

// Serves a child's standard streams without letting any one of them block
// the others: writes `input` to standard input (then closes it) while
// gathering standard output and error.
class StreamPump {
 public:
  // An empty `input` closes standard input at once.
  StreamPump(Child& child, std::string_view input);

  // Waits up to `wait_ms` (-1: without limit) for a stream to be ready and
  // serves each ready one once. A failed write closes standard input and
  // is kept in `write_error`; a failed poll or read is the error.
  Result<void> step(int wait_ms);
  // Every stream is closed (or was never open).
  bool done() const;
  // Stops writing: closes standard input.
  void close_input();

  std::string out;
  std::string err;
  int write_error = 0;  // errno of a failed write, 0 when none failed

 private:
  Child& child_;
  std::string_view pending_;
};

struct Command {
  std::vector<std::string> argv;
  // Written to standard input, which is then closed; none connects standard
  // input to the null device.
  std::optional<std::string> input;
  // When the child has not finished by then, its process group is killed
  // with SIGKILL. None waits as long as it takes.
  std::optional<std::chrono::milliseconds> timeout;
};

struct Output {
  Status status;
  bool timed_out = false;
  std::string out;  // standard output, as written
  std::string err;  // standard error, as written
};

// Feeds `input` to a started child (whose stdin must be a pipe unless
// `input` is empty), drains both output pipes at the same time so neither
// side blocks on a full pipe, and waits for the child's end. Output gathered
// before a time-out is kept. Output counts as finished at end of file on
// both pipes, so a grandchild that keeps them open holds the call up to the
// time-out. Fails with the operating system's error when
// writing the input or waiting fails; a child that ends badly is an
// `Output`, not an error.
Result<Output> communicate(Child& child, std::string_view input, std::optional<std::chrono::milliseconds> timeout);

// Spawns and communicates; a program that cannot be started gives the
// operating system's error.
Result<Output> run(const Command& command);

}  // namespace lumivore_core::process
