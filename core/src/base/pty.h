// A program run under a pseudo-terminal of its own, for tools that behave
// as they would for a user at a terminal only when they have one.
//
// Thread safety: spawn may be called from several threads; a `PtyChild` is
// used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/unique_fd.h"

namespace lumivore_core::quota {

class PtyChild {
 public:
  // Starts `argv[0]` (a path, not searched for) with `argv` and exactly the
  // environment `env` ("NAME=value" entries), in `dir`, as the leader of a
  // new session whose controlling terminal and standard streams are the
  // new terminal. No shell is involved. Fails with the operating system's
  // error when the terminal cannot be made or the program cannot be
  // started.
  static Result<PtyChild> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                const std::filesystem::path& dir);

  PtyChild(PtyChild&& other) noexcept;
  PtyChild& operator=(PtyChild&& other) noexcept;
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  // Stops the child with no grace period, when that has not been done.
  ~PtyChild();

  pid_t pid() const { return pid_; }

  // Reads and throws away what the program writes to its terminal for
  // `d`, so it never blocks on a full terminal buffer.
  void discard_output_for(std::chrono::milliseconds d);

  // Sends SIGTERM to the child's process group, gives the leader `grace`
  // to end, then sends SIGKILL to the group and reaps the leader. The
  // leader stays unreaped until then, so its group id cannot be reused by
  // another process in between.
  void stop(std::chrono::milliseconds grace);

 private:
  PtyChild() = default;

  pid_t pid_ = -1;  // -1 once stopped
  UniqueFd master_;
};

}  // namespace lumivore_core::quota
