// The subcommands that maintain and locate the tool's data.
#pragma once

#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

// One incremental index pass, with a progress line and a summary on stderr.
lumivore_core::Result<void> scan_command(const Invocation& inv);

// The data directory, the index and each adapter's roots, marked "✓" when
// they exist and "·" when not. Opens no database.
lumivore_core::Result<void> paths_command(const Invocation& inv);

}  // namespace lumivore_cli
