/*
 * Produces the finished texts of the context view from its data: the summary pieces, the moment
 * picker's options, the selected call's line, part names, share percentages and item times. Shares
 * are computed against share_denominator, which takes its total from the same helper that sizes
 * the context bar, so the two agree. Counts go through the shared number formatting.
 */
#include "context/context_texts.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "context/context_steps.h"
#include "controls/row_builders.h"
#include "format/numbers.h"
#include "format/qt_text.h"
#include "format/time_labels.h"

namespace lumivore::context_view {
namespace {

QString count(std::int64_t n) { return q(ui::format_count(n)); }

std::int64_t peak_size(const context::ContextData& data) {
  std::int64_t peak = 0;
  // Gives zero when there are no calls.
  for (const UsageCall& call : data.calls) peak = std::max(peak, context_size(call));
  return peak;
}

}  // namespace

QString call_count_text(std::size_t calls) {
  const auto n = static_cast<std::int64_t>(calls);
  // Below 100000 the exact number is shown with grouping; from 100000 on, the compact count is
  // used.
  return n < 100'000 ? q(ui::format_thousands(n)) : count(n);
}

std::vector<SummaryItem> summary_items(const context::ContextData& data) {
  std::vector<SummaryItem> items;
  // Each piece pairs a text with a flag; the values carry true and the words around them false.
  items.push_back({{call_count_text(data.calls.size()), true}, {QStringLiteral("次调用"), false}});

  const std::int64_t peak = peak_size(data);
  SummaryItem peak_item{{QStringLiteral("峰值"), false}, {count(peak), true}};
  // A window of 0 tokens is no window: its share would divide by zero.
  if (data.window && *data.window > 0) {
    // Rounded to a whole percent: a peak of 150000 in a window of 200000 gives 75.
    const double percent = std::round(static_cast<double>(peak) * 100 / static_cast<double>(*data.window));
    peak_item.push_back({QStringLiteral("（窗口 %1 的 %2%）").arg(count(*data.window)).arg(percent, 0, 'f', 0), false});
  }
  items.push_back(std::move(peak_item));

  items.push_back({{QStringLiteral("压缩"), false},
                   {QString::number(data.compactions.size()), true},
                   {QStringLiteral("次"), false}});
  // Added only when the data was not measured.
  if (!data.measured) items.push_back({{QStringLiteral("（原始日志不可读，按索引预览估算）"), false}});
  return items;
}

std::vector<std::pair<std::size_t, QString>> moment_options(std::span<const context::Moment> moments,
                                                            const context::ContextData& data) {
  std::vector<std::pair<std::size_t, QString>> options;
  options.reserve(moments.size());
  for (const context::Moment& moment : moments) {
    QString label = q(moment.label);
    // Only this fixed label text is shortened; every other label keeps its text.
    label.replace(QStringLiteral("第 1 次压缩前"), QStringLiteral("压缩前"));
    // data.calls is indexed by moment.index, so each moment must name an existing call.
    options.emplace_back(moment.index, label + QStringLiteral(" · ") + count(context_size(data.calls[moment.index])));
  }
  return options;
}

QString call_line(std::size_t index, std::int64_t ts) {
  // Calls are numbered from 1 for display.
  return QStringLiteral("第 %1 次调用 · %2 ·").arg(index + 1).arg(q(ui::format_month_day_seconds(ts)));
}

QString part_label(context::Part part) {
  switch (part) {
    case context::Part::Base: return QStringLiteral("底座（系统提示词、工具定义等）");
    case context::Part::Injected: return QStringLiteral("注入上下文");
    case context::Part::User: return QStringLiteral("你的消息");
    case context::Part::Reply: return QStringLiteral("助手回复");
    case context::Part::Thinking: return QStringLiteral("思考");
    case context::Part::ToolCall: return QStringLiteral("工具调用");
    case context::Part::ToolResult: return QStringLiteral("工具结果");
  }
  // Reached only for a value outside the listed enumerators, and gives empty text.
  return {};
}

QString share_text(std::int64_t tokens, float denominator) {
  // For example, 1234 tokens out of 10000 gives 12.34, printed as 12.3%.
  const float share = static_cast<float>(tokens) * 100.0f / denominator;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f%%", static_cast<double>(share));
  return QString::fromLatin1(buf);
}

float share_denominator(std::int64_t measured, std::span<const std::pair<context::Part, std::int64_t>> parts) {
  std::vector<std::int64_t> counts;
  counts.reserve(parts.size());
  for (const auto& [part, tokens] : parts) counts.push_back(tokens);
  // The token counts go in part order together with the measured total.
  return static_cast<float>(controls::context_bar_total(static_cast<double>(measured), counts));
}

std::vector<std::pair<context::Part, std::int64_t>> shown_parts(const context::ContextSnapshot& snapshot) {
  std::vector<std::pair<context::Part, std::int64_t>> parts;
  for (const auto& part : snapshot.parts) {
    // Parts with no tokens are dropped, and the rest keep their order.
    if (part.second > 0) parts.push_back(part);
  }
  return parts;
}

QString item_time(std::optional<std::int64_t> ts) {
  // No time gives empty text; otherwise the result is the hours and minutes of the formatted
  // datetime.
  if (!ts) return {};
  return clock_minutes(ui::format_datetime(*ts));
}

}  // namespace lumivore::context_view
