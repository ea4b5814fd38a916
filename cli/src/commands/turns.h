// The "turns" subcommand: one session's prompts with what followed each.
#pragma once

#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

// Two lines per turn (three with a reply), or the turns document with
// "--json".
lumivore_core::Result<void> turns_command(const Invocation& inv);

}  // namespace lumivore_cli
