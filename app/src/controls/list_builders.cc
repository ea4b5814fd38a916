#include "controls/list_builders.h"

#include <cmath>

namespace lumivore::controls {

std::vector<QString> integer_labels(std::int32_t first, std::int32_t end) {
  std::vector<QString> out;
  if (first >= end) return out;
  out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(end) - first));
  for (std::int64_t i = first; i < end; ++i) out.push_back(QString::number(i));
  return out;
}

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
  for (std::size_t i = 1; i + 1 < len; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
  for (std::size_t i = 0; i + 1 < len; ++i) {
    if (d[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    const double a = m[i] / d[i];
    const double b = m[i + 1] / d[i];
    const double r = std::sqrt(a * a + b * b);
    if (r > 3) {
      m[i] = 3 * a / r * d[i];
      m[i + 1] = 3 * b / r * d[i];
    }
  }
  std::vector<double> out;
  out.reserve(n * (len - 1) + 1);
  for (std::size_t i = 0; i + 1 < len; ++i) {
    for (unsigned k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      const double t2 = t * t, t3 = t2 * t;
      out.push_back((2 * t3 - 3 * t2 + 1) * v[i] + (t3 - 2 * t2 + t) * m[i] + (-2 * t3 + 3 * t2) * v[i + 1] +
                    (t3 - t2) * m[i + 1]);
    }
  }
  out.push_back(v[len - 1]);
  return out;
}

std::vector<std::vector<double>> series_for_drawing(std::span<const std::vector<double>> series, bool as_is) {
  std::vector<std::vector<double>> out;
  out.reserve(series.size());
  for (const auto& values : series) out.push_back(as_is ? values : monotone_smooth(values, 4));
  return out;
}

std::vector<std::vector<double>> series_by_agent(std::span<const lumivore_core::model::Agent> agents,
                                                 const AgentSeries& series) {
  std::vector<std::vector<double>> out;
  out.reserve(agents.size());
  for (const auto agent : agents) {
    const auto found = series.find(agent);
    out.push_back(found != series.end() ? found->second : std::vector<double>(kDaySlots, 0.0));
  }
  return out;
}

std::vector<QString> model_items(const lumivore_core::engine::AgentOption& option) {
  std::vector<QString> out;
  out.reserve(option.models.size());
  for (const auto& [name, tokens] : option.models) out.push_back(QString::fromStdString(name));
  return out;
}

}  // namespace lumivore::controls
