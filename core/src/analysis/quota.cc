/*
 * Turns time-ordered quota readings into points spent. Each reading holds used_percent within a
 * window named by resets_at. All three functions feed every reading in order through RiseTracker,
 * which returns the rise since the previous reading. quota_level keeps the level the tracker
 * holds, quota_use sums the rises into time buckets, and quota_by_project shares each rise among
 * the cost points that fell since the previous reading.
 */
#include "analysis/quota.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <map>

namespace lumivore_core::analysis {

using model::CostPoint;
using model::Quota;
namespace {

// Readings whose resets_at differ by this much or more belong to different
// windows; a new window starts from zero.
constexpr std::int64_t kNewWindowSeconds = 3600;

double max_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

// Walks readings in order, tracking the current window and its level.
class RiseTracker {
 public:
  // The points spent since the previous reading.
  double take(const Quota& q) {
    // The first reading only sets the baseline, so it counts as no spending.
    if (!started_) {
      started_ = true;
      level_ = q.used_percent;
      window_ = q.resets_at;
      return 0;
    }
    // window_ stays at the window's first resets_at. For 5000, 5600, 9000, the 9000 starts a new
    // window because 9000−5000 ≥ 3600.
    const std::int64_t diff = q.resets_at > window_ ? q.resets_at - window_ : window_ - q.resets_at;
    if (diff >= kNewWindowSeconds) {
      level_ = q.used_percent;
      window_ = q.resets_at;
      return q.used_percent;
    }
    // Dips never lower level_, so only climbs above the old peak count: 10, 25, 20, 40 gives rises
    // of 15, 0 and 15. A NaN rise falls to 0 through !(rise > 0).
    double rise = q.used_percent - level_;
    if (!(rise > 0)) rise = 0;
    level_ = max_ignoring_nan(level_, q.used_percent);
    return rise;
  }
  bool started() const { return started_; }
  double level() const { return level_; }
  std::int64_t window() const { return window_; }

 private:
  bool started_ = false;
  double level_ = 0;
  std::int64_t window_ = 0;
};

}  // namespace

std::vector<std::optional<double>> quota_level(std::span<const model::Quota> readings, std::span<const std::int64_t> times) {
  std::vector<std::optional<double>> out;
  out.reserve(times.size());
  RiseTracker state;
  std::size_t cursor = 0;
  for (const std::int64_t t : times) {
    while (cursor < readings.size() && readings[cursor].ts <= t) state.take(readings[cursor++]);
    if (!state.started()) {
      out.emplace_back();
    } else if (state.window() >= 1 && t / 1000 >= state.window()) {
      out.emplace_back(0.0);
    } else {
      out.emplace_back(state.level());
    }
  }
  return out;
}

std::vector<double> quota_use(std::span<const model::Quota> readings, std::int64_t start, std::int64_t width,
                              std::size_t n) {
  if (width <= 0) return {};
  std::vector<double> buckets(n, 0.0);
  RiseTracker state;
  for (const Quota& q : readings) {
    const double rise = state.take(q);
    // Earlier readings still go through take, so the level is right when the range starts; only
    // their rise is dropped.
    if (q.ts < start) continue;
    const std::uint64_t bucket = (static_cast<std::uint64_t>(q.ts) - static_cast<std::uint64_t>(start)) /
                                 static_cast<std::uint64_t>(width);
    if (bucket < n) buckets[bucket] += rise;
  }
  return buckets;
}

std::vector<std::pair<std::string, double>> quota_by_project(std::span<const model::Quota> readings,
                                                             std::span<const model::CostPoint> costs, std::int64_t start) {
  std::map<std::string, double> points;
  RiseTracker state;
  std::size_t cursor = 0;
  std::int64_t previous = std::numeric_limits<std::int64_t>::min();
  std::vector<const CostPoint*> kept;
  for (const Quota& r : readings) {
    const double rise = state.take(r);
    kept.clear();
    // Takes the cost points after the previous reading, up to this one. kept is cleared for every
    // reading, so costs that precede a reading with no rise are dropped rather than carried over.
    while (cursor < costs.size() && costs[cursor].ts <= r.ts) {
      if (costs[cursor].ts > previous) kept.push_back(&costs[cursor]);
      ++cursor;
    }
    if (rise > 0 && r.ts >= start) {
      double sum = 0;
      for (const CostPoint* p : kept) sum += p->cost;
      if (!kept.empty() && sum > 0) {
        // A rise of 10 with costs A 3 and B 1 gives A 7.5 and B 2.5. Without positive cost, the
        // rise goes to the empty path.
        for (const CostPoint* p : kept) points[p->project] += rise * p->cost / sum;
      } else {
        points[std::string()] += rise;
      }
    }
    previous = r.ts;
  }
  std::vector<std::pair<std::string, double>> out(points.begin(), points.end());
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    // A total order on floats, largest first; ties by path.
    const auto ka = std::strong_order(b.second, a.second);
    if (ka != 0) return ka < 0;
    return a.first < b.first;
  });
  return out;
}

}  // namespace lumivore_core::analysis
