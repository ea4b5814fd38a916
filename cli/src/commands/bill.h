// The bill subcommand: one local day's cost per agent, model and effort, as
// a JSON document.
#pragma once

#include "analysis/bill.h"
#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

// `bill [YYYY-MM-DD]`: the given day, else yesterday (an argument that
// starts with "--" is not a day). Prints the document whatever "--json".
lumivore_core::Result<void> bill_command(const Invocation& inv);

}  // namespace lumivore_cli
