// Small list-to-list steps the views run when they turn data into chart
// series, labels and picker items. Each returns a new list of the input's
// length and order.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/models.h"
#include "model/model.h"

namespace lumivore::controls {

// The decimal text of each integer of [first, end); empty when first >= end.
std::vector<QString> integer_labels(std::int32_t first, std::int32_t end);

// Neighbour differences v[i + 1] - v[i]; empty below two values.
std::vector<double> series_deltas(std::span<const double> values);

// Monotone cubic Hermite resampling with the Fritsch-Carlson limit, n
// points per interval: n (len - 1) + 1 values through every input value,
// never overshooting it. Fewer than two values or n <= 1: a copy.
std::vector<double> monotone_smooth(std::span<const double> values, unsigned n);

// Per series a copy when `as_is` is set (one flag for the whole list), else
// the series smoothed with 4 points per interval.
std::vector<std::vector<double>> series_for_drawing(std::span<const std::vector<double>> series, bool as_is);

// The day's 288 five-minute values.
inline constexpr std::size_t kDaySlots = 288;
using AgentSeries = std::map<lumivore_core::model::Agent, std::vector<double>>;
// Per agent its series, or 288 zeros when the map has none, so a missing
// agent draws as a flat line.
std::vector<std::vector<double>> series_by_agent(std::span<const lumivore_core::model::Agent> agents,
                                                 const AgentSeries& series);

// The picker items of an agent's models: their names, in the option's order.
std::vector<QString> model_items(const lumivore_core::engine::AgentOption& option);

}  // namespace lumivore::controls
