// How a run treats the end of its standard output: a reader that stopped
// reading (`lumivore-cli show KEY --json | head`) ends the run quietly with
// status 0, as the output is no longer wanted; any other failed write
// (`> /dev/full`) is reported and fails the run.
#pragma once

#include <optional>
#include <string>

namespace lumivore_cli {

// SIGPIPE from a write to a standard output whose reader is gone ends the
// process at once with status 0. Writes to the agent tools' pipes are
// guarded by the core and never reach the handler's exit.
void end_quietly_on_closed_pipe();

// True when standard output is a pipe or socket with no reader left.
bool stdout_reader_gone();

// Flushes standard output: none when everything was written or its reader
// is gone, else the write error's text.
std::optional<std::string> finish_stdout();

}  // namespace lumivore_cli
