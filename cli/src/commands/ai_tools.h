// The AI subcommands that are not reviews: the connectivity test of one
// agent tool and the listing of what the AI set-up would offer.
#pragma once

#include <string>
#include <string_view>

#include "cli.h"
#include "base/error.h"

namespace lumivore_cli {

// "ai-test AGENT MODEL [EFFORT]": one test call under a 120 s limit; prints
// the model, seconds, tokens and the quoted answer.
lumivore_core::Result<void> ai_test_command(const Invocation& inv);

// "ai-agents": one line per installed agent tool with its recent tokens,
// efforts and models.
lumivore_core::Result<void> ai_agents_command(const Invocation& inv);

}  // namespace lumivore_cli
