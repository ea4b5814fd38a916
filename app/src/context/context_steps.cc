/*
 * Small pure helpers behind the context curve: they size a call, group calls into at most 300
 * points, map a hovered point back to a call, and build the tooltip and the axis labels. A label's
 * date depends on the call before it, so the order of the indices passed in decides which labels
 * carry a date.
 */
#include "context/context_steps.h"

#include <algorithm>

#include "format/numbers.h"
#include "format/qt_text.h"
#include "format/time_labels.h"

namespace lumivore::context_view {

std::int64_t context_size(const UsageCall& call) { return call.input + call.cache_writes + call.cache_reads; }

// Ceiling division: 301 calls gives (301 + 299) / 300 = 2, and zero calls still gives 1.
std::size_t chunk_size(std::size_t calls) { return std::max<std::size_t>(1, (calls + 299) / 300); }

std::size_t hovered_call(int slot, std::size_t chunk, std::size_t calls) {
  // A negative slot clamps to 0. Slot 10 with chunk 4 gives call 40; slot 400 with 300 calls
  // clamps to call 299.
  const std::size_t first = static_cast<std::size_t>(std::max(slot, 0)) * chunk;
  return std::min(calls - 1, first);
}

controls::ChartTip curve_tip(const UsageCall& call, std::size_t index, double high) {
  using controls::Tint;
  const std::int64_t size = context_size(call);
  const Tint colour = Tint::of(&theme::Palette::data_primary);
  controls::ChartTip tip;
  tip.title = QStringLiteral("#%1 · %2").arg(index + 1).arg(q(ui::format_month_day_time(call.ts)));
  tip.rows.push_back({colour, QStringLiteral("上下文"), q(ui::format_count(size))});
  // The marker's height is a fraction measured down from the top: 44000 out of 88000 gives 0.5.
  tip.markers.push_back({1 - static_cast<double>(size) / high, colour});
  return tip;
}

std::array<std::size_t, 5> axis_calls(std::size_t calls) {
  // For 10 calls this gives 0, 2, 5, 7 and 9.
  return {0, calls / 4, calls / 2, 3 * calls / 4, calls - 1};
}

QString clock_minutes(std::string_view datetime) {
  if (datetime.size() < 16) return {};
  // Starts at byte 11 and takes 5 bytes, so "2026-05-11 09:05:33" gives "09:05".
  return QString::fromUtf8(datetime.data() + 11, 5);
}

QString moment_label(std::size_t number, std::int64_t ts, std::optional<std::int64_t> previous) {
  const std::string now = ui::format_datetime(ts);
  QString time;
  // The first ten bytes are the date part, so only a previous call on the same day drops the date.
  if (previous && ui::format_datetime(*previous).substr(0, 10) == now.substr(0, 10)) {
    time = clock_minutes(now);
  } else {
    time = q(ui::format_month_day_time(ts));
  }
  return QStringLiteral("#%1 · %2").arg(number).arg(time);
}

std::vector<QString> moment_labels(std::span<const std::size_t> indices, std::span<const UsageCall> calls) {
  std::vector<QString> labels;
  labels.reserve(indices.size());
  std::optional<std::int64_t> previous;
  for (const std::size_t i : indices) {
    labels.push_back(moment_label(i + 1, calls[i].ts, previous));
    // Each label is compared with the index just before it, so an index that repeats is treated as
    // the same day.
    previous = calls[i].ts;
  }
  return labels;
}

LabelAlign axis_label_align(std::size_t index) {
  if (index == 0) return LabelAlign::Left;
  if (index == 4) return LabelAlign::Right;
  return LabelAlign::Centre;
}

}  // namespace lumivore::context_view
