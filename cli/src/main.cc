#include <csignal>
#include <cstdio>

#include "cli.h"

int main(int argc, char** argv) {
  // A closed pipe (`lumivore-cli sessions | head`) ends the run quietly.
  std::signal(SIGPIPE, SIG_IGN);
  lumivore_cli::Args args(argv + 1, argv + argc);
  auto result = lumivore_cli::run(args, argc > 0 ? argv[0] : "");
  std::fflush(stdout);
  if (!result) {
    std::fprintf(stderr, "%s\n", lumivore_cli::render_error(result.error()).c_str());
    return 1;
  }
  return 0;
}
