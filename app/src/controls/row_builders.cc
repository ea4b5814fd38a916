/*
 * Layout arithmetic for rows and bars. flex_widths shares a width by grow weights while keeping
 * each item's minimum. share_widths applies that to weighted segments after subtracting the gaps.
 * The remaining helpers are small pure functions for segment ends, step bars, grid marks, hour
 * labels, bar extents, dash counts and context-bar fractions.
 */
#include "controls/row_builders.h"

#include <algorithm>
#include <cmath>

namespace lumivore::controls {

std::vector<double> flex_widths(std::span<const FlexItem> items, double width) {
  std::vector<double> widths(items.size(), 0.0);
  std::vector<bool> held(items.size(), false);
  // Each pass holds every item that fell below its minimum; the free width
  // left is shared again, so at most one pass per item.
  for (std::size_t pass = 0; pass <= items.size(); ++pass) {
    double free = width;
    double grow = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (held[i]) {
        free -= items[i].min_width;
      } else {
        grow += std::max(items[i].grow, 0.0);
      }
    }
    // Held minimums can exceed the width. The free width then clamps to 0, and unheld items get 0
    // until the final pass lifts them.
    free = std::max(free, 0.0);
    bool changed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (held[i]) {
        widths[i] = items[i].min_width;
        continue;
      }
      const double g = std::max(items[i].grow, 0.0);
      // For example, at width 300 with items (grow 2, min 0) and (grow 1, min 150), the first pass
      // gives 200 and 100. The second item is held, the next pass shares the remaining 150 to the
      // first, and the result is 150 and 150.
      widths[i] = grow > 0 ? free * g / grow : 0.0;
      if (widths[i] < items[i].min_width) {
        held[i] = true;
        changed = true;
      }
    }
    if (!changed) break;
  }
  // Any item still below its minimum, as when the free width was 0, is lifted to that minimum
  // here.
  for (std::size_t i = 0; i < items.size(); ++i) widths[i] = std::max(widths[i], items[i].min_width);
  return widths;
}

std::vector<double> share_widths(std::span<const double> weights, double width, double gap) {
  std::vector<FlexItem> items;
  items.reserve(weights.size());
  // A non-finite weight counts as zero grow, so that segment gets only kShareSegmentMin.
  for (double w : weights) items.push_back({std::isfinite(w) ? w : 0.0, kShareSegmentMin});
  // n segments have n - 1 gaps. For example, 3 weights with a gap of 4 remove 8 px.
  const double gaps = weights.empty() ? 0.0 : gap * static_cast<double>(weights.size() - 1);
  return flex_widths(items, width - gaps);
}

SegmentEnds segment_ends(std::int64_t k, std::int64_t last) { return {k == 0, k == last}; }

bool step_bar_on(std::int64_t i, std::int64_t step) { return i <= step + 1; }

double grid_mark_x(std::int64_t i, double width) {
  // Marks 0 to 8 fall on eighths, with the last pulled 1 px in from the right edge. At width 800,
  // mark 8 is at 799.
  return width * static_cast<double>(i) / 8.0 - (i == 8 ? 1.0 : 0.0);
}

double hour_label_x(std::int64_t hour, double width) {
  if (hour <= 0) return 0;
  if (hour >= 24) return width - kHourLabelWidth;
  // Interior labels start 20 px left of their hour. At width 480, hour 6 gives 100. Hour 0 and
  // below pin to the left edge, and 24 and above end at the right edge.
  return width * static_cast<double>(hour) / 24.0 - 20.0;
}

bool hour_label_clear(std::int64_t hour, double now, double width) {
  // A negative now means there is no now marker, so every label is clear.
  if (now < 0) return true;
  constexpr double kNowWidth = 28;
  const double now_left = width * now - kNowWidth / 2;
  const double label_left = hour_label_x(hour, width);
  // A label is clear only when its box ends before the 28 px now box starts or starts after it
  // ends. Touching edges count as clear.
  return label_left + kHourLabelWidth <= now_left || now_left + kNowWidth <= label_left;
}

BarExtent bar_extent(double left, double width, double bed) {
  // x is clamped into the bed. The width is at least 3 px but never runs past the bed's right end.
  // For example, bed 200, left 0.99 and width 0.001 give x 198 and width min(3, 2) = 2.
  const double x = std::clamp(bed * left, 0.0, std::max(bed, 0.0));
  return BarExtent{x, std::min(std::max(bed * width, 3.0), std::max(bed, 0.0) - x)};
}

std::int64_t dash_count(double height) {
  // The negated test also returns 0 for NaN. Otherwise there is one dash per 7 px, rounded up, so
  // 15 gives 3.
  if (!(height > 0)) return 0;
  return static_cast<std::int64_t>(std::ceil(height / 7.0));
}

double context_bar_total(double snapshot_total, std::span<const std::int64_t> counts) {
  double sum = 0;
  for (std::int64_t c : counts) sum += static_cast<double>(c);
  // The total is never below the counts' sum or 1. With non-negative counts, the fractions
  // therefore add up to at most 1.
  return std::max({snapshot_total, sum, 1.0});
}

std::vector<double> context_bar_fractions(std::span<const std::int64_t> counts, double total) {
  std::vector<double> fractions;
  fractions.reserve(counts.size());
  // The bar takes 32-bit floats; a zero or negative total shows nothing.
  const float t = static_cast<float>(total);
  for (std::int64_t c : counts) fractions.push_back(t > 0 ? static_cast<float>(c) / t : 0.0f);
  return fractions;
}

std::vector<std::string> first_texts(std::span<const std::string> texts, std::int64_t n) {
  // n at or below 0 yields nothing, and n beyond the size yields every text.
  const std::size_t count = n <= 0 ? 0 : std::min(texts.size(), static_cast<std::size_t>(n));
  return {texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace lumivore::controls
