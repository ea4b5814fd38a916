#include "base/memory.h"
#include "cli.h"
#include "output.h"

int main(int argc, char** argv) {
  lumivore_cli::end_quietly_on_closed_pipe();
  lumivore_cli::Args args(argv + 1, argv + argc);
  // The watcher runs for days and hands freed memory back; every other
  // command ends soon, and most of a short query is first touches of pages.
  if (args.empty() || args[0] != "watch") lumivore_core::memory::use_large_pages_on_this_thread();
  return lumivore_cli::main_entry(args, argc > 0 ? argv[0] : "");
}
