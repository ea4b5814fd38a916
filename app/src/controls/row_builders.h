// The rules behind the shared list elements: table cells, share-bar and
// context-bar segments, step bars, grid marks, dashes, badges and the first
// few of a list. Pure functions; the QML components lay out what they return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lumivore::controls {

// A table column: kind 1 is a fixed `width` in px, every other kind fills
// an equal share of the free width (its width is then ignored).
struct ColumnPlan {
  std::int32_t kind = 0;
  float width = 0;
  bool right_align = false;
};

inline bool is_fixed(const ColumnPlan& plan) { return plan.kind == 1; }

// Columns and cells pair in order; the shorter list decides.
inline std::size_t paired_count(std::size_t plans, std::size_t cells) { return plans < cells ? plans : cells; }
// Whether cell `column` has a plan to pair with.
inline bool cell_shown(std::size_t column, std::size_t plans) { return column < paired_count(plans, column + 1); }

// One item of a row laid out by the flex rule with a basis of 0: the free
// width is shared by `grow`, and an item that would fall below `min_width`
// is held there while the rest is shared again among the others.
struct FlexItem {
  double grow = 0;
  double min_width = 0;
};
std::vector<double> flex_widths(std::span<const FlexItem> items, double width);

// The share bar's segment widths: grow by weight, at least 2 px each, over
// the width left once `gap` stands between every two segments.
inline constexpr double kShareSegmentMin = 2;
std::vector<double> share_widths(std::span<const double> weights, double width, double gap = 0);

// Which outer corners of share-bar segment `k` are rounded: the first gets
// the left ones, the one numbered `last` the right ones, a single segment
// all four.
struct SegmentEnds {
  bool left = false;
  bool right = false;
  friend bool operator==(const SegmentEnds&, const SegmentEnds&) = default;
};
SegmentEnds segment_ends(std::int64_t k, std::int64_t last);

// Onboarding step bar `i` (from 1) is dark up to the bar after the current
// step (which counts from 0).
bool step_bar_on(std::int64_t i, std::int64_t step);

// The day timeline's grid mark `i` of 0..8 sits at i/8 of the width; the
// last one is pulled 1 px left so it stays inside the right edge.
double grid_mark_x(std::int64_t i, double width);

// Where the timeline's hour label (32 px wide) stands on an axis `width` px
// wide: hour 0 at the left edge, 24 at the right edge, any other 20 px left
// of its hour.
inline constexpr double kHourLabelWidth = 32;
double hour_label_x(std::int64_t hour, double width);
// Whether that label stays clear of the 28 px "现在" label centred on the
// fraction `now` (negative when there is none); a covered one is left out.
bool hour_label_clear(std::int64_t hour, double now, double width);

// A timeline bar on its `bed` px wide track, from the fractions `left` and
// `width`: at least 3 px wide, cut at the track's end.
struct BarExtent {
  double x = 0;
  double width = 0;
  friend bool operator==(const BarExtent&, const BarExtent&) = default;
};
BarExtent bar_extent(double left, double width, double bed);

// One 4 px dash per 7 px of a vertical dashed line `height` px high.
std::int64_t dash_count(double height);

// The total a context bar divides by: the larger of the snapshot's total
// and the listed parts' sum, at least 1, so the fractions never add up to
// more than the whole bar.
double context_bar_total(double snapshot_total, std::span<const std::int64_t> counts);
// Each part's share of `total` as a fraction of the bar's width.
std::vector<double> context_bar_fractions(std::span<const std::int64_t> counts, double total);

// The first `n` texts (all of them when there are fewer).
std::vector<std::string> first_texts(std::span<const std::string> texts, std::int64_t n);

}  // namespace lumivore::controls
