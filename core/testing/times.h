// Test helper: spans of time in epoch milliseconds.
#pragma once

#include <cstdint>

namespace lumivore_core::testing {

inline constexpr std::int64_t kMinute = 60'000;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;

}  // namespace lumivore_core::testing
