// "export KEY [--html] [-o FILE]": a session as a Markdown or HTML document,
// printed or written to a file.
#pragma once

#include <filesystem>
#include <string_view>

#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

lumivore_core::Result<void> export_command(const Invocation& inv);

// Replaces the regular file at `path` (through a link: its target) with
// `text` as a whole: the text goes to a temporary file in the same
// directory, which is then renamed over it, so a failed write never leaves
// a half-written document or damages the old one. Anything else (a device,
// a FIFO, /dev/stdout) is written in place. The error is "write {path}" with
// the file system's error as its cause.
lumivore_core::Result<void> write_whole_file(const std::filesystem::path& path, std::string_view text);

}  // namespace lumivore_cli
