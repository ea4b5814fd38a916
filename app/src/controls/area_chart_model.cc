/*
 * Keeps a chart's plan and mirrors its layers into two PlotLayers: set_plan replaces everything
 * and emits `changed`, while set_front replaces only the front layers silently, so area items keep
 * their cached shapes.
 */
#include "controls/area_chart_model.h"

namespace lumivore::controls {

AreaChartModel::AreaChartModel(QObject* parent) : QObject(parent) {}

void AreaChartModel::set_plan(ChartPlan plan, TipSource tips) {
  plan_ = std::move(plan);
  back_.set_layers(plan_.back);
  front_.set_layers(plan_.front);
  front_.set_hover(plan_.hover_slots, std::move(tips));
  Q_EMIT changed();
}

void AreaChartModel::set_front(std::vector<Layer> front) {
  plan_.front = std::move(front);
  front_.set_layers(plan_.front);
}

}  // namespace lumivore::controls
