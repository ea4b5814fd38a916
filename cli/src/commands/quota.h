// The subcommands that read the agents' usage quotas right now, and renew
// the Claude Code login they depend on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "quota/claude.h"
#include "cli.h"
#include "quota/codex.h"
#include "index/reader.h"
#include "base/error.h"
#include "quota/grok.h"

namespace lumivore_cli {

// Where each reader sends its request; replaceable for tests only.
struct QuotaEndpoints {
  lumivore_core::quota::Endpoint codex = lumivore_core::quota::codex::kEndpoint;
  lumivore_core::quota::Endpoint claude = lumivore_core::quota::claude::kEndpoint;
  lumivore_core::quota::Endpoint grok = lumivore_core::quota::grok::kEndpoint;
};

// "{label:<7} {100 - used:>5.1}% left · resets {local %m-%d %H:%M}\n"; the
// time is empty when it cannot be shown as a local date.
std::string quota_window_line(std::string_view label, double used_percent, std::int64_t resets_at);

// The debug form of a failed Claude reading: NoToken("text"),
// Cooldown(seconds) or Other(error).
std::string fetch_error_text(const lumivore_core::quota::claude::FetchError& error);

// Codex (falling back to the reading stored from its logs), Claude and
// Grok, each line written to `out` as soon as it is known. A vendor that
// cannot be read is reported on its line; only the query of the stored
// Codex reading fails the call.
lumivore_core::Result<void> print_quotas(lumivore_core::index::Reader& db, const QuotaEndpoints& endpoints, std::FILE* out);

// "quota": print_quotas over the index, opened read-only.
lumivore_core::Result<void> quota_command(const Invocation& inv);

// "claude-refresh": renews the Claude Code login, then says so.
lumivore_core::Result<void> claude_refresh_command(const Invocation& inv);

}  // namespace lumivore_cli
