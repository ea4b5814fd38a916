// Test helper: runs the built lumivore-cli (its path in LUMIVORE_CLI) with
// the test's environment and captures what it prints.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// Starts the tool with `args`, standard input from /dev/null, standard
// output into `out_path` and standard error as `err_action` sets it up;
// -1 when it cannot be started.
inline pid_t spawn_cli(const std::vector<std::string>& args, const std::string& out_path,
                       const std::function<void(posix_spawn_file_actions_t&)>& err_action) {
  const std::string program = cli_path().string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  err_action(actions);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for the child; its exit status, or -1 when it did not exit normally.
inline int exit_status(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

inline CliRun run_cli(const std::vector<std::string>& args) {
  const lumivore_core::testing::TempDir scratch;
  const std::string out_path = (scratch / "out").string();
  const std::string err_path = (scratch / "err").string();
  CliRun run;
  const pid_t pid = spawn_cli(args, out_path, [&](posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  });
  if (pid < 0) return run;
  run.status = exit_status(pid);
  run.out = lumivore_core::testing::read_file(out_path);
  run.err = lumivore_core::testing::read_file(err_path);
  return run;
}

// The built tool with its standard error on a terminal of its own (raw, so
// line feeds arrive as written) and standard output in a file. `seen` is
// called with all the terminal has shown so far, after every read.
inline CliRun run_cli_on_terminal(const std::vector<std::string>& args,
                                  const std::function<void(const std::string&)>& seen = nullptr) {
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
  const std::string out_path = (scratch / "out").string();
  const pid_t pid = spawn_cli(args, out_path, [&](posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_adddup2(&actions, terminal.get(), 2);
  });
  terminal.reset();
  if (pid < 0) return run;
  // Reading ends with EIO once the child's end of the terminal is closed.
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.err.append(buf, static_cast<std::size_t>(n));
    if (seen) seen(run.err);
  }
  run.status = exit_status(pid);
  run.out = lumivore_core::testing::read_file(out_path);
  return run;
}

}  // namespace lumivore_cli::testing
