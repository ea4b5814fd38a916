/*
 * Computes neighbour differences and, from them, a monotone cubic Hermite resampling. Tangents
 * average the adjacent slopes, are zeroed at extremes and flat runs, and are scaled down wherever
 * they would overshoot.
 */
#include "controls/list_builders.h"

#include <cmath>

namespace lumivore::controls {

std::vector<double> series_deltas(std::span<const double> values) {
  std::vector<double> d;
  if (values.size() < 2) return d;
  d.reserve(values.size() - 1);
  for (std::size_t i = 0; i + 1 < values.size(); ++i) d.push_back(values[i + 1] - values[i]);
  return d;
}

std::vector<double> monotone_smooth(std::span<const double> v, unsigned n) {
  if (v.size() < 2 || n <= 1) return {v.begin(), v.end()};
  const std::size_t len = v.size();
  const std::vector<double> d = series_deltas(v);
  std::vector<double> m(len);
  m[0] = d[0];
  m[len - 1] = d[len - 2];
  // A sign change or a zero product marks a local extreme, so the tangent there is flat.
  for (std::size_t i = 1; i + 1 < len; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
  for (std::size_t i = 0; i + 1 < len; ++i) {
    if (d[i] == 0) {
      // A flat interval zeroes both of its tangents, so the curve stays level across it.
      m[i] = m[i + 1] = 0;
      continue;
    }
    const double a = m[i] / d[i];
    const double b = m[i + 1] / d[i];
    const double r = std::sqrt(a * a + b * b);
    // Scaling (a, b) back onto the circle of radius 3 keeps the cubic monotone on this interval.
    if (r > 3) {
      m[i] = 3 * a / r * d[i];
      m[i + 1] = 3 * b / r * d[i];
    }
  }
  std::vector<double> out;
  out.reserve(n * (len - 1) + 1);
  for (std::size_t i = 0; i + 1 < len; ++i) {
    for (unsigned k = 0; k < n; ++k) {
      // t runs from 0 to (n - 1) / n, so each input value appears once, with the last one appended
      // after the loop.
      const double t = static_cast<double>(k) / n;
      const double t2 = t * t, t3 = t2 * t;
      out.push_back((2 * t3 - 3 * t2 + 1) * v[i] + (t3 - 2 * t2 + t) * m[i] + (-2 * t3 + 3 * t2) * v[i + 1] +
                    (t3 - t2) * m[i + 1]);
    }
  }
  out.push_back(v[len - 1]);
  return out;
}

}  // namespace lumivore::controls
