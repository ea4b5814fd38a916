// The "archive" subcommand: copies the agents' logs into archive.db and
// reports its size.
#pragma once

#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

// One archive sync with a progress line and a summary on stderr, then the
// archive's size on stdout.
lumivore_core::Result<void> archive_command(const Invocation& inv);

}  // namespace lumivore_cli
