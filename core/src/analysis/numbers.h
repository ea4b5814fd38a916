// Number forms of the Chinese texts that the analyses write.
#pragma once

#include <cstdint>
#include <string>

namespace lumivore_core::analysis {

// A context size: plain below 10000, else in 万 or 亿 with 2, 1 or 0
// decimals as the value grows ("9999", "15.0 万", "1000 万", "1.00 亿").
std::string compact_count(std::int64_t n);

// Decimal with a comma every three digits: 1234 -> "1,234".
std::string grouped(std::int64_t n);

// The value with `decimals` digits after the point, nearest value taken.
std::string fixed(double value, int decimals);

}  // namespace lumivore_core::analysis
