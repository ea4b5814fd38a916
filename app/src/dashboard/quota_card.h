// The quota face of the charts panel: the weekly remaining quota of each
// source with history as lines (today in quarter hours, smoothed, or the
// last 7 days in hours, stepped), the points spent per hour as bars, the
// title strip, the legend and the tooltip. Pure: rebuilt on every change.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "controls/area_charts.h"
#include "controls/plot_layers.h"
#include "dashboard/dash_data.h"

namespace lumivore::dashboard {

enum class QuotaRange : std::uint8_t { Today = 0, Week = 1 };

// One decimal, a trailing ".0" dropped, then "%".
QString format_percent(double value);
// "HH:MM" of a today's slot of 3.75 minutes (minutes truncated).
QString quota_slot_label(std::size_t slot);
// "%-m/%-d 周X H:00" of week_start + bucket hours; the number when the time
// is no calendar date.
QString week_hour_label(std::int64_t week_start, std::size_t bucket);

struct QuotaScale {
  double bottom = 0;
  double top = 100;
  int steps = 5;
};
// Today zoomed to the values (with 0.5 ... 20 steps); 7 days 0 ... a multiple of 20.
QuotaScale quota_scale(QuotaRange range, const std::vector<std::vector<double>>& levels);

struct QuotaTitleEntry {
  Agent agent = Agent::Codex;
  QString level;  // "Claude 63%"
  QString spent;  // "▼ 今日 12%", empty without spending
};

struct QuotaLegendEntry {
  Agent agent = Agent::Codex;
  QString text;
};

struct BarsInput {
  QStringList labels;
  std::vector<std::vector<double>> series;
  QStringList keys;
  std::vector<int> agents;
  QString id;
  bool rounded_tops = false;
  bool value_labels = false;
  bool percent_values = false;  // else counts
};

struct QuotaCardView {
  controls::ChartPlan plan;
  controls::TipSource tips;
  std::vector<QuotaTitleEntry> title;
  std::vector<QuotaLegendEntry> legend;
  bool week_reference = false;  // the "7 天前" dashed entry
  QString since;                // "Claude 自 HH:MM 起有记录"
  QString note;
  QString axis_tip;  // today only
  BarsInput bars;
  std::vector<controls::Layer> axis;  // the time axis labels
};

// `now` (UTC ms) places the "现在" label's clock text.
QuotaCardView quota_card(const DashData& data, QuotaRange range, std::int64_t now);

}  // namespace lumivore::dashboard
