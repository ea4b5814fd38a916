// How a run treats the end of its standard output: a reader that stopped
// reading (`lumivore-cli show KEY --json | head`) ends the run quietly with
// status 0, as the output is no longer wanted; any other failed write
// (`> /dev/full`) is reported and fails the run.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lumivore_cli {

// SIGPIPE from a write to a standard output whose reader is gone ends the
// process at once with status 0. Writes to the agent tools' pipes are
// guarded by the core and never reach the handler's exit.
void end_quietly_on_closed_pipe();

// True when standard output is a pipe or socket with no reader left.
bool stdout_reader_gone();

// Text from the logs as a terminal may show it: every control character
// but line feed and tab (C0, DEL, C1) and every byte that is not UTF-8
// written as "\x" and two hex digits of its code ("\x1b"), so a log cannot
// move the cursor, set the window title or write the clipboard.
std::string terminal_text(std::string_view text);

// Writes `text` to `out`: through terminal_text when `out` is a terminal,
// exactly as it is to a file or pipe. False when not all of it was written.
bool write_out(std::FILE* out, std::string_view text);

// Flushes standard output: none when everything was written or its reader
// is gone, else the write error's text.
std::optional<std::string> finish_stdout();

}  // namespace lumivore_cli
