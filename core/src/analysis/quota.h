// Quota arithmetic over time-ordered readings of one agent: the level in
// force at given times, the points spent per time bucket, and the points
// spent per project shared out by cost.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"

namespace lumivore_core::analysis {

// One entry per time (ascending): the level at that time, none before the
// first reading, 0 once the reading's window has reset.
std::vector<std::optional<double>> quota_level(std::span<const model::Quota> readings, std::span<const std::int64_t> times);

// Points spent in each of `n` buckets [start + i*width, start + (i+1)*width).
// A width of zero or less gives no buckets at all.
std::vector<double> quota_use(std::span<const model::Quota> readings, std::int64_t start, std::int64_t width, std::size_t n);

// Points spent from `start` on, by project path, largest first.
std::vector<std::pair<std::string, double>> quota_by_project(std::span<const model::Quota> readings,
                                                             std::span<const model::CostPoint> costs, std::int64_t start);

}  // namespace lumivore_core::analysis
