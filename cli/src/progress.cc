/*
 * Draws a self-rewriting stderr progress line only when stderr was a terminal at construction;
 * each show flushes at once.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace lumivore_cli {

ProgressLine::ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(std::string_view text) const {
  if (!terminal_) return;
  std::fprintf(stderr, "\r%.*s", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

}  // namespace lumivore_cli
