// One chart as QML binds it: the series and range for the area item, the
// back and front layers, the ids and the height. A view model owns one per
// chart site and hands it new plans; the items keep their shapes until the
// data or their size change.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "controls/area_charts.h"
#include "controls/plot_layers.h"

namespace lumivore::controls {

class AreaChartModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view models")
  Q_PROPERTY(lumivore::controls::PlotLayers* back READ back CONSTANT)
  Q_PROPERTY(lumivore::controls::PlotLayers* front READ front CONSTANT)
  Q_PROPERTY(QString areaId READ area_id NOTIFY changed)
  Q_PROPERTY(QString tipsId READ tips_id NOTIFY changed)
  Q_PROPERTY(int chartHeight READ chart_height NOTIFY changed)

 public:
  explicit AreaChartModel(QObject* parent = nullptr);

  // The tip source answers for the front layers' hover slots.
  void set_plan(ChartPlan plan, TipSource tips = {});
  // Only the front layers change: the areas and the back layers keep their
  // shapes and are not repainted, the hover slots and tips stay.
  void set_front(std::vector<Layer> front);
  const ChartPlan& plan() const { return plan_; }

  PlotLayers* back() { return &back_; }
  PlotLayers* front() { return &front_; }
  QString area_id() const { return plan_.area_id; }
  QString tips_id() const { return plan_.tips_id; }
  int chart_height() const { return plan_.height; }

 Q_SIGNALS:
  void changed();

 private:
  ChartPlan plan_;
  PlotLayers back_;
  PlotLayers front_;
};

}  // namespace lumivore::controls
