/*
 * Picks a call index from a list of calls: the one nearest a time, the one with the largest
 * context, or the one under a click on the curve.
 */
#include "views/context_moment.h"

#include <algorithm>
#include <cmath>

namespace lumivore::shell {

std::optional<int> nearest_call(std::span<const CallContext> calls, std::int64_t time_ms) {
  if (calls.empty()) return std::nullopt;
  // Distances as unsigned: two far-apart epoch times overflow a signed one.
  auto distance = [time_ms](std::int64_t t) {
    // The larger side is always the one subtracted from, so the unsigned difference never wraps.
    return t >= time_ms ? static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(time_ms)
                        : static_cast<std::uint64_t>(time_ms) - static_cast<std::uint64_t>(t);
  };
  int best = 0;
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (distance(calls[i].time_ms) < distance(calls[best].time_ms)) best = static_cast<int>(i);
  }
  return best;
}

std::optional<int> peak_call(std::span<const CallContext> calls) {
  if (calls.empty()) return std::nullopt;
  auto context = [](const CallContext& c) { return c.input + c.cache_writes + c.cache_reads; };
  int best = 0;
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (context(calls[i]) >= context(calls[best])) best = static_cast<int>(i);
  }
  return best;
}

std::optional<int> curve_click_call(double pointer_x, double x0, double width, int calls) {
  // With no calls the index would be -1, a call that does not exist.
  if (!(width > 0) || calls <= 0) return std::nullopt;
  // Example: x0 0, width 100, pointer 50 and 4 calls give f 0.5, then 1.5, then index 2; pointers
  // outside the curve clamp to the first or last call.
  const double f = std::clamp((pointer_x - x0) / width, 0.0, 1.0);
  return static_cast<int>(std::round(f * (calls - 1)));
}

}  // namespace lumivore::shell
