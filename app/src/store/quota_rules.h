// When a quota reading is worth fetching again, when an expired Claude
// login may be renewed, and how long a throttled endpoint is left alone.
// Plain functions of the reading, the times and the last use of the agent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/model.h"
#include "quota/claude.h"
#include "store/loop_clock.h"

namespace lumivore::shell {

// The agent's newest use in epoch ms (0 when unknown); asked only when a
// rule needs it, since it opens the index.
using LastUse = std::function<std::int64_t()>;

// Codex and Grok: no reading; an hour old; ten minutes old and used since;
// or its window has reset.
bool window_wants_fetch(const std::optional<lumivore_core::model::Quota>& reading, std::int64_t now_ms,
                        const LastUse& last_use);

// Claude: nothing before five minutes; then used since, a reset week or
// five-hour window, or an hour old.
bool claude_wants_fetch(const std::optional<lumivore_core::quota::claude::Reading>& newest, std::int64_t now_ms,
                        const LastUse& last_use);

inline constexpr std::int64_t kRenewUsedWithinMs = 7'199'999;

struct RenewalInput {
  bool auto_renew = false;
  std::int64_t now_ms = 0;
  std::int64_t last_use_ms = 0;  // Claude Code's newest use
  std::optional<Instant> last_try;
  Instant now;
  Span gap = std::chrono::seconds(1800);  // between tries
};

bool may_renew(const RenewalInput& in);

struct ThrottleWait {
  std::chrono::seconds wait;
  std::string text;  // the status text with the whole minutes of the wait
};

// The endpoint's wait clamped to 60 s .. 3 h.
ThrottleWait throttle_wait(std::int64_t seconds);

}  // namespace lumivore::shell
