/*
 * Builds the token volume card's view: the cumulative line plan from controls::usage_chart, a
 * tooltip comparing today's and yesterday's running totals at a five-minute slot, and stacked bars
 * of each agent's per-bucket counts over an hour axis.
 */
#include "dashboard/token_chart.h"

#include <algorithm>

#include "format/numbers.h"

namespace lumivore::dashboard {
namespace {

using controls::Tint;
using theme::Palette;

QString count_text(double value) {
  return QString::fromStdString(ui::format_count(static_cast<std::int64_t>(value)));
}

}  // namespace

std::vector<controls::Layer> hour_axis() {
  std::vector<controls::AxisTick> ticks;
  for (int h = 0; h <= 24; h += 3) ticks.push_back({h / 24.0, QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'))});
  return controls::x_axis_labels(ticks);
}

TokenChartView token_chart(const DashData& data) {
  TokenChartView view;
  // Clamped so that a bucket_now past the end of the day still points at the last bucket.
  const std::size_t now_bucket = std::min<std::size_t>(data.bucket_now, kBuckets - 1);
  view.plan = controls::usage_chart({data.today_series, data.yesterday_series, now_bucket, count_text});
  const double high = view.plan.high;
  // Today's tooltip values are taken from the first plotted series so they match the line;
  // yesterday is accumulated here over the full day.
  std::vector<double> today = view.plan.series.front().values;
  std::vector<double> yesterday = controls::cumulative_series(data.yesterday_series, kBuckets);
  view.tips = [today = std::move(today), yesterday = std::move(yesterday), high](int slot) -> std::optional<controls::ChartTip> {
    // Slots run from 0 to kBuckets inclusive. Today's row appears only where its line has a value,
    // and the markers use the same 1 − v/high scale as the plan.
    if (slot < 0 || slot > static_cast<int>(kBuckets)) return std::nullopt;
    const auto at = static_cast<std::size_t>(slot);
    controls::ChartTip tip{controls::five_minute_label(at), {}, {}};
    if (at < today.size()) {
      tip.rows.push_back({Tint::of(&Palette::data_primary), QStringLiteral("今日累计"), count_text(today[at])});
      tip.markers.push_back({1 - today[at] / high, Tint::of(&Palette::data_primary)});
    }
    tip.rows.push_back({Tint::of(&Palette::data_compare), QStringLiteral("昨日累计"), count_text(yesterday[at])});
    tip.markers.push_back({1 - yesterday[at] / high, Tint::of(&Palette::data_compare)});
    return tip;
  };

  BarsInput& bars = view.bars;
  for (std::size_t k = 0; k < kBuckets; ++k) bars.labels << controls::five_minute_label(k);
  // One bar series per agent, in data.agents order, keyed by display name and coloured by ordinal.
  bars.series = data.today_series;
  for (const Agent agent : data.agents) {
    bars.keys << QString::fromUtf8(agent.display_name().data(), static_cast<qsizetype>(agent.display_name().size()));
    bars.agents.push_back(static_cast<int>(agent.ordinal()));
  }
  bars.id = QStringLiteral("volume-chart");
  view.axis = hour_axis();
  view.legend_agents = data.agents;
  return view;
}

}  // namespace lumivore::dashboard
