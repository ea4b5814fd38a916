#include "controls/area_chart_model.h"

namespace lumivore::controls {

AreaChartModel::AreaChartModel(QObject* parent) : QObject(parent) {}

void AreaChartModel::set_spec(ChartSpec spec, TipSource tips) {
  spec_ = std::move(spec);
  back_.set_layers(spec_.back);
  front_.set_layers(spec_.front);
  front_.set_hover(spec_.hover_slots, std::move(tips));
  Q_EMIT changed();
}

}  // namespace lumivore::controls
