// The data of the gallery's charts section, made once from the demo data
// directory when the view is made: the Claude fixture session's context
// curve, a fixture day's usage chart, a sheet of every layer kind and a
// sparkline.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>

#include "controls/area_chart_model.h"
#include "controls/plot_layers.h"

namespace lumivore::testing {

class GalleryChartsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::controls::AreaChartModel* contextChart READ context_chart CONSTANT)
  Q_PROPERTY(lumivore::controls::AreaChartModel* usageChart READ usage_chart CONSTANT)
  Q_PROPERTY(lumivore::controls::PlotLayers* layerSheet READ layer_sheet CONSTANT)
  Q_PROPERTY(lumivore::controls::PlotLayers* hourAxis READ hour_axis CONSTANT)
  Q_PROPERTY(QString contextCaption READ context_caption CONSTANT)
  Q_PROPERTY(QString usageCaption READ usage_caption CONSTANT)
  Q_PROPERTY(QList<qreal> sparkValues READ spark_values CONSTANT)
  Q_PROPERTY(int sparkCount READ spark_count CONSTANT)
  Q_PROPERTY(int sparkAgent READ spark_agent CONSTANT)

 public:
  explicit GalleryChartsModel(QObject* parent = nullptr);

  // Reads the demo index below `data_dir`; what cannot be read leaves its
  // chart empty.
  static std::unique_ptr<GalleryChartsModel> make(const std::filesystem::path& data_dir);

  controls::AreaChartModel* context_chart() { return &context_; }
  controls::AreaChartModel* usage_chart() { return &usage_; }
  controls::PlotLayers* layer_sheet() { return &sheet_; }
  controls::PlotLayers* hour_axis() { return &hours_; }
  QString context_caption() const { return context_caption_; }
  QString usage_caption() const { return usage_caption_; }
  QList<qreal> spark_values() const { return spark_values_; }
  int spark_count() const { return spark_count_; }
  int spark_agent() const { return spark_agent_; }

 private:
  controls::AreaChartModel context_;
  controls::AreaChartModel usage_;
  controls::PlotLayers sheet_;
  controls::PlotLayers hours_;
  QString context_caption_;
  QString usage_caption_;
  QList<qreal> spark_values_;
  int spark_count_ = 0;
  int spark_agent_ = 0;
};

}  // namespace lumivore::testing
