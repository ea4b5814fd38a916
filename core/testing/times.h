// Test helper: spans of time in epoch milliseconds.
#pragma once

#include <cstdint>

namespace lumivore_core::testing {

inline constexpr std::int64_t kMinute = 60'000;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;

inline constexpr std::int64_t kJan1 = 1704067200000;  // 2024-01-01T00:00:00Z, a Monday

}  // namespace lumivore_core::testing
