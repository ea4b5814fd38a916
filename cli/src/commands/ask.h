// "ask WORDS...": answers a question about the user's own past sessions and
// lists the sessions the answer cites; with "--prompt" prints the planning
// prompt instead and calls nothing.
#pragma once

#include <string>

#include "cli.h"
#include "base/error.h"
#include "analysis/history.h"

namespace lumivore_cli {

lumivore_core::Result<void> ask_command(const Invocation& inv);

// The words after the subcommand that are not options ("--" and at least
// one more character), joined by single blanks.
std::string question_of(const Args& args);

// `Plan { queries: ["a"], from: Some("2024-01-01"), to: None, agent: None }`.
std::string plan_debug(const lumivore_core::history::Plan& plan);

}  // namespace lumivore_cli
