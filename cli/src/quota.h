// The subcommands that read the agents' usage quotas right now, and renew
// the Claude Code login they depend on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "claude_quota.h"
#include "cli.h"
#include "codex_quota.h"
#include "db.h"
#include "error.h"
#include "grok_quota.h"

namespace lumivore_cli {

// Where each reader sends its request; replaceable for tests only.
struct QuotaEndpoints {
  lumivore_core::quota_readers::Endpoint codex = lumivore_core::codex_quota::kEndpoint;
  lumivore_core::quota_readers::Endpoint claude = lumivore_core::claude_quota::kEndpoint;
  lumivore_core::quota_readers::Endpoint grok = lumivore_core::grok_quota::kEndpoint;
};

// "{label:<7} {100 - used:>5.1}% left · resets {local %m-%d %H:%M}\n"; the
// time is empty when it cannot be shown as a local date.
std::string quota_window_line(std::string_view label, double used_percent, std::int64_t resets_at);

// The debug form of a failed Claude reading: NoToken("text"),
// Cooldown(seconds) or Other(error).
std::string fetch_error_text(const lumivore_core::claude_quota::FetchError& error);

// Codex (falling back to the reading stored from its logs), Claude and
// Grok, each line written to `out` as soon as it is known. A vendor that
// cannot be read is reported on its line; only the query of the stored
// Codex reading fails the call.
lumivore_core::Result<void> print_quotas(lumivore_core::db::Db& db, const QuotaEndpoints& endpoints, std::FILE* out);

// "quota": print_quotas over the index, opened read-only.
lumivore_core::Result<void> quota_command(const Invocation& inv);

// "claude-refresh": renews the Claude Code login, then says so.
lumivore_core::Result<void> claude_refresh_command(const Invocation& inv);

}  // namespace lumivore_cli
