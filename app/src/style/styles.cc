/*
 * Implements the free style helpers and the mono family getter. Number fonts come from the fonts
 * module by size and weight, heading sizes from the level, and two converters turn pair lists into
 * option and format-range lists in input order.
 */
#include "style/styles.h"

#include "style/fonts.h"

namespace lumivore::style {

QFont number_style_font(const NumberStyle& style) { return number_font(style.size, style.weight); }

QString Styles::mono_family() const { return mono_font(12).family(); }

// Any level outside 1 to 3, including 0 and negative levels, gives 14.
int heading_size(int level) { return level >= 1 && level <= 3 ? 15 : 14; }

std::vector<SegmentedOption> segmented_options(const std::vector<std::pair<int, QString>>& pairs) {
  std::vector<SegmentedOption> options;
  options.reserve(pairs.size());
  // The label is copied, and the icon-free option keeps the pair's order.
  for (const auto& [value, label] : pairs) options.push_back({value, label});
  return options;
}

QList<QTextLayout::FormatRange> highlight_ranges(const std::vector<std::pair<int, int>>& hits,
                                                 const QTextCharFormat& format) {
  QList<QTextLayout::FormatRange> ranges;
  ranges.reserve(static_cast<qsizetype>(hits.size()));
  // Each range gets its own copy of the format.
  for (const auto& [start, length] : hits) ranges.append({start, length, format});
  return ranges;
}

}  // namespace lumivore::style
