// Which model call a context view opens on: the call nearest a moment, or
// the one with the largest context.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumivore::shell {

struct CallContext {
  std::int64_t time_ms = 0;  // Unix epoch milliseconds
  std::int64_t input = 0;
  std::int64_t cache_writes = 0;
  std::int64_t cache_reads = 0;
};

// The call nearest `time_ms`; of equally near calls the earliest. None
// without calls.
std::optional<int> nearest_call(std::span<const CallContext> calls, std::int64_t time_ms);

// The call with the largest input + cache writes + cache reads; of equal
// peaks the latest. None without calls.
std::optional<int> peak_call(std::span<const CallContext> calls);

// The call a click on the context curve selects: the pointer's share of the
// curve's width, over the n calls, halves away from zero. None when the
// curve has no width or there are no calls.
std::optional<int> curve_click_call(double pointer_x, double x0, double width, int calls);

}  // namespace lumivore::shell
