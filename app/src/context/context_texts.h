// The context view's texts: the summary line over the curve, the moment
// chips, the selected call's line and the rows of its composition and of
// its largest items.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "analysis/context.h"

namespace lumivore::context_view {

namespace context = lumivore_core::context;

// One run of the summary line: a figure (drawn in the text colour) or the
// muted words around it.
struct SummaryPiece {
  QString text;
  bool figure = false;
  friend bool operator==(const SummaryPiece&, const SummaryPiece&) = default;
};
// A group of runs that does not wrap inside itself.
using SummaryItem = std::vector<SummaryPiece>;

// The calls, the peak (with the window remark when the window is known),
// the compactions and, when no log line could be measured, the estimate's
// warning.
std::vector<SummaryItem> summary_items(const context::ContextData& data);

// Below 100,000 with thousands separators, from there in 万 and 亿.
QString call_count_text(std::size_t calls);

// One chip per moment: "{label} · {size}", the first compaction's label
// shortened to "压缩前". Each moment's index is a call of `data`.
std::vector<std::pair<std::size_t, QString>> moment_options(std::span<const context::Moment> moments,
                                                            const context::ContextData& data);

// "第 {n} 次调用 · {month-day-seconds} ·" of call `index`.
QString call_line(std::size_t index, std::int64_t ts);

// The composition rows' names, one per part in part order.
QString part_label(context::Part part);

// tokens * 100 / denominator in 32-bit floats, one decimal and "%".
QString share_text(std::int64_t tokens, float denominator);

// What a bar and its shares divide by: the measured size, the sum of the
// positive parts, or 1, whichever is largest, as a 32-bit float.
float share_denominator(std::int64_t measured, std::span<const std::pair<context::Part, std::int64_t>> parts);

// The parts worth a segment and a row: those with positive tokens, in order.
std::vector<std::pair<context::Part, std::int64_t>> shown_parts(const context::ContextSnapshot& snapshot);

// An item's local hours and minutes; empty without a time.
QString item_time(std::optional<std::int64_t> ts);

}  // namespace lumivore::context_view
