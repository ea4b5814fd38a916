// The context curve's own steps around the shared chart: the size of a
// call, the chunk each curve point stands for, the call a hovered point
// shows and its tooltip, and the five call labels under the curve.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "controls/plot_layer.h"
#include "model/queries.h"

namespace lumivore::context_view {

using lumivore_core::index::UsageCall;

// Input + cache writes + cache reads: what the window held when the call
// was made. Output tokens are not counted.
std::int64_t context_size(const UsageCall& call);

// Calls per curve point: ceil(n / 300), at least 1, so the curve never has
// more than 300 points.
std::size_t chunk_size(std::size_t calls);

// The call hovered point `slot` stands for: the first of its chunk, never
// past the last call. Requires calls > 0.
std::size_t hovered_call(int slot, std::size_t chunk, std::size_t calls);

// The tooltip of the hovered call `index` against the chart's top `high`.
controls::ChartTip curve_tip(const UsageCall& call, std::size_t index, double high);

// The calls named under the curve: 0, n/4, n/2, 3n/4 and n - 1 (integer
// division). Requires calls > 0.
std::array<std::size_t, 5> axis_calls(std::size_t calls);

// Hours and minutes of a "%Y-%m-%d %H:%M:%S" text (its bytes 11 to 16);
// empty when the text is too short to hold them.
QString clock_minutes(std::string_view datetime);

// "#{number} · {time}": the month-day-time without a previous time or on
// another local day than it, else the hours and minutes alone.
QString moment_label(std::size_t number, std::int64_t ts, std::optional<std::int64_t> previous);

// One label per index, in order, each against the one before it, so the
// first label of each day carries the date.
std::vector<QString> moment_labels(std::span<const std::size_t> indices, std::span<const UsageCall> calls);

// How the five call labels sit in their equal cells: the first at the left,
// the last at the right, the others centred.
enum class LabelAlign : std::uint8_t { Left, Centre, Right };
LabelAlign axis_label_align(std::size_t index);

}  // namespace lumivore::context_view
