// The bill subcommand: one local day's cost per agent, model and effort, as
// a JSON document.
#pragma once

#include "analysis/bill.h"
#include "cli.h"
#include "base/error.h"
#include "base/json.h"

namespace lumivore_cli {

// `bill [YYYY-MM-DD]`: the given day, else yesterday (an argument that
// starts with "--" is not a day). Prints the document whatever "--json".
lumivore_core::Result<void> bill_command(const Invocation& inv);

// The printed document: date, totals, and each agent with its quota and
// models, in the bill's order.
lumivore_core::json::Json bill_document(lumivore_core::analysis::Date date,
                                        const lumivore_core::analysis::DayBill& bill);

}  // namespace lumivore_cli
