/*
 * Implements the quota rules as plain functions of a reading, the current times and a last use
 * that is asked for only when needed. A resets_at of 0 is treated as unknown, and a reset counts
 * only once now is strictly past it.
 */
#include "store/quota_rules.h"

#include <algorithm>
#include <string>

namespace lumivore::shell {

namespace {
constexpr std::int64_t kTenMinutesMs = 600'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kFiveMinutesMs = 300'000;

// A reset at exactly now_s has not passed; resets_at 100 passes at now_s 101.
bool reset_passed(std::int64_t resets_at, std::int64_t now_s) { return resets_at >= 1 && now_s > resets_at; }
}  // namespace

bool window_wants_fetch(const std::optional<lumivore_core::model::Quota>& reading, std::int64_t now_ms,
                        const LastUse& last_use) {
  if (!reading) return true;
  const std::int64_t age = now_ms - reading->ts;
  // Below ten minutes only a passed reset can trigger a fetch, and last_use() is never called.
  if (age >= kTenMinutesMs) {
    if (age >= kHourMs) return true;
    if (last_use() > reading->ts) return true;
  }
  return reset_passed(reading->resets_at, now_ms / 1000);
}

bool claude_wants_fetch(const std::optional<lumivore_core::quota::claude::Reading>& newest, std::int64_t now_ms,
                        const LastUse& last_use) {
  if (!newest) return true;
  const std::int64_t age = now_ms - newest->week.ts;
  // A reading under five minutes old is never refetched, whatever the use or resets say.
  if (age < kFiveMinutesMs) return false;
  const std::int64_t now_s = now_ms / 1000;
  if (last_use() > newest->week.ts) return true;
  if (reset_passed(newest->week.resets_at, now_s)) return true;
  if (newest->five_hour && newest->five_hour->resets_at > 0 && now_s > newest->five_hour->resets_at) return true;
  return age > kHourMs;
}

bool may_renew(const RenewalInput& in) {
  if (!in.auto_renew) return false;
  if (in.now_ms - in.last_use_ms > kRenewUsedWithinMs) return false;
  // A first try, with no last_try, is always allowed; each later one needs gap since the previous
  // try.
  return !in.last_try || in.now - *in.last_try >= in.gap;
}

ThrottleWait throttle_wait(std::int64_t seconds) {
  const std::int64_t wait = std::clamp<std::int64_t>(seconds, 60, 10'800);
  // Minutes round down, so 179 s shows 2.
  return {std::chrono::seconds(wait), "接口限流，" + std::to_string(wait / 60) + " 分钟后再试"};
}

}  // namespace lumivore::shell
