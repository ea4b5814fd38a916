// Test helper: runs the built lumivore-cli (its path in LUMIVORE_CLI) with
// the test's environment and captures what it prints.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

inline CliRun run_cli(const std::vector<std::string>& args) {
  const lumivore_core::testing::TempDir scratch;
  const std::string out_path = (scratch / "out").string();
  const std::string err_path = (scratch / "err").string();
  const std::string program = cli_path().string();
  std::vector<char*> argv = spawn_argv(program, args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CliRun run;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = lumivore_core::testing::read_file(out_path);
  run.err = lumivore_core::testing::read_file(err_path);
  return run;
}

}  // namespace lumivore_cli::testing
