// Timestamps: RFC 3339 parsing and the current time, all in Unix epoch
// milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivore_core::timefmt {

// "2025-01-02T03:04:05.678+08:00" -> epoch ms. The fraction is cut (not
// rounded) to whole milliseconds. A date-time without an offset, or any
// malformed text, gives none.
std::optional<std::int64_t> rfc3339_ms(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);

std::int64_t now_ms();

}  // namespace lumivore_core::timefmt
