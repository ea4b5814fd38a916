// Resampling a chart series for drawing, and the neighbour differences it
// rests on.
#pragma once

#include <span>
#include <vector>

namespace lumivore::controls {

// Neighbour differences v[i + 1] - v[i]; empty below two values.
std::vector<double> series_deltas(std::span<const double> values);

// Monotone cubic Hermite resampling with the Fritsch-Carlson limit, n
// points per interval: n (len - 1) + 1 values through every input value,
// never overshooting it. Fewer than two values or n <= 1: a copy.
std::vector<double> monotone_smooth(std::span<const double> values, unsigned n);

}  // namespace lumivore::controls
