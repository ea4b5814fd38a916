// The PATH of the user's login shell. The agents' tools are found and run
// with it rather than with the process's own PATH, which can lack what the
// shell's start-up files add (a desktop session starts programs with a bare
// PATH).
//
// Both functions block the calling thread on child processes.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumivore_core {

struct LoginShell {
  std::string path;
  // The user's own choice ($SHELL): when it cannot be started at all, no
  // other shell is asked. A built-in default that is missing is passed over.
  bool chosen_by_user = false;
};

inline constexpr std::chrono::milliseconds kLoginShellTimeout = std::chrono::seconds(10);

// $SHELL when set and valid UTF-8 (empty included), then the shell of the
// user's passwd entry, then /bin/bash. A shell may appear twice.
std::vector<LoginShell> login_shells();

// Asks each shell in turn for `printf %s "$PATH"` as a login shell, with
// standard input on the null device. The first one that exits with status
// 0 and prints something gives its whole output, trimmed; a shell that
// fails, prints nothing or outlives `timeout` (it is killed with its
// process group) leads to the next one. None when no shell answers.
std::optional<std::string> ask_login_shells(std::span<const LoginShell> shells, std::chrono::milliseconds timeout);

// ask_login_shells(login_shells(), kLoginShellTimeout).
std::optional<std::string> login_shell_path();

// The login shell's PATH when there is one, else the process's PATH when
// set and valid UTF-8, else the empty text.
std::string search_path_from(std::optional<std::string> shell_path);

// search_path_from(login_shell_path()), computed on first use, once per
// process; a thread that asks meanwhile waits for that first computation.
const std::string& shared_search_path();

}  // namespace lumivore_core
