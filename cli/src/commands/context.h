// "context KEY": how a session's context window was filled at its telling
// moments, part by part, with the largest single items.
#pragma once

#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

lumivore_core::Result<void> context_command(const Invocation& inv);

}  // namespace lumivore_cli
