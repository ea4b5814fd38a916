// The token face of the charts panel: today's running total against
// yesterday's, the same-time reference, the five-minute volume bars, the
// hour axis and the legend's agents. Pure: rebuilt on every change.
#pragma once

#include <vector>

#include "controls/area_charts.h"
#include "controls/plot_layers.h"
#include "dashboard/dash_data.h"
#include "dashboard/quota_card.h"

namespace lumivore::dashboard {

struct TokenChartView {
  controls::ChartPlan plan;
  controls::TipSource tips;
  BarsInput bars;
  std::vector<controls::Layer> axis;
  std::vector<Agent> legend_agents;
};

TokenChartView token_chart(const DashData& data);

// The hour labels 00:00 … 24:00 every three hours.
std::vector<controls::Layer> hour_axis();

}  // namespace lumivore::dashboard
