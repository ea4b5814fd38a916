#include "cli.h"
#include "output.h"

int main(int argc, char** argv) {
  lumivore_cli::end_quietly_on_closed_pipe();
  lumivore_cli::Args args(argv + 1, argv + argc);
  return lumivore_cli::main_entry(args, argc > 0 ? argv[0] : "");
}
