// Test helper: runs the built lumivore-cli (its path in LUMIVORE_CLI), or
// another program, with the test's environment and captures what it prints.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "testing/temp_env.h"

extern char** environ;

namespace lumivore_cli::testing {

struct CliRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

inline std::filesystem::path cli_path() {
  const char* p = std::getenv("LUMIVORE_CLI");
  return p ? p : "";
}

// The argument vector for posix_spawn; it points into `program` and `args`.
inline std::vector<char*> spawn_argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Where the program's standard output goes.
enum class Stdout {
  Captured,    // a file read back into `CliRun::out`
  DevFull,     // every write fails with ENOSPC
  ClosedPipe,  // a pipe whose reader is already gone
};

// Runs `program` with `args` and the test's environment, standard input
// from /dev/null.
inline CliRun run_program(const std::string& program, const std::vector<std::string>& args,
                          Stdout to = Stdout::Captured) {
  const lumivore_core::testing::TempDir scratch;
  const std::string out_path = (scratch / "out").string();
  const std::string err_path = (scratch / "err").string();
  std::vector<char*> argv = spawn_argv(program, args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipe_fds[2] = {-1, -1};
  if (to == Stdout::ClosedPipe) {
    if (::pipe(pipe_fds) != 0) return {};
    ::close(pipe_fds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, to == Stdout::DevFull ? "/dev/full" : out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CliRun run;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  if (rc != 0) return run;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (to == Stdout::Captured) run.out = lumivore_core::testing::read_file(out_path);
  run.err = lumivore_core::testing::read_file(err_path);
  return run;
}

inline CliRun run_cli(const std::vector<std::string>& args, Stdout to = Stdout::Captured) {
  return run_program(cli_path().string(), args, to);
}

// Waits for the child; its exit status, or -1 when it did not exit normally.
inline int exit_status(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// Which of the tool's streams is the terminal; the other goes to a file.
enum class OnTerminal { Stderr, Stdout };

// The built tool with one stream on a terminal of its own (raw, so line
// feeds arrive as written) and the other in a file. `seen` is called with
// all the terminal has shown so far, after every read.
inline CliRun run_cli_on_terminal(const std::vector<std::string>& args,
                                  const std::function<void(const std::string&)>& seen = nullptr,
                                  OnTerminal which = OnTerminal::Stderr) {
  CliRun run;
  const lumivore_core::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return run;
  lumivore_core::UniqueFd terminal(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal) return run;
  termios raw{};
  ::tcgetattr(terminal.get(), &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(terminal.get(), TCSANOW, &raw);

  const lumivore_core::testing::TempDir scratch;
  const std::string file_path = (scratch / "file").string();
  const std::string program = cli_path().string();
  std::vector<char*> argv = spawn_argv(program, args);
  const int to_terminal = which == OnTerminal::Stderr ? 2 : 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 3 - to_terminal, file_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, terminal.get(), to_terminal);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  terminal.reset();
  if (pid < 0) return run;
  // Reading ends with EIO once the child's end of the terminal is closed.
  std::string& shown = which == OnTerminal::Stderr ? run.err : run.out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    shown.append(buf, static_cast<std::size_t>(n));
    if (seen) seen(shown);
  }
  run.status = exit_status(pid);
  (which == OnTerminal::Stderr ? run.out : run.err) = lumivore_core::testing::read_file(file_path);
  return run;
}

}  // namespace lumivore_cli::testing
