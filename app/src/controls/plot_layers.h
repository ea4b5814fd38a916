// One layers item's content as a view model hands it to QML: the layers in
// drawing order and, for the front item of a chart, its hover slots and
// the host's tooltip content per slot.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

#include "controls/plot_layer.h"

namespace lumivore::controls {

using TipSource = std::function<std::optional<ChartTip>(int slot)>;

class PlotLayers : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view models")

 public:
  explicit PlotLayers(QObject* parent = nullptr) : QObject(parent) {}

  const std::vector<Layer>& layers() const { return layers_; }
  int slot_count() const { return slot_count_; }
  const TipSource& tip_source() const { return tip_source_; }

  void set_layers(std::vector<Layer> layers);
  // Hover tracking needs both a source and at least one slot.
  void set_hover(int slot_count, TipSource source);

 Q_SIGNALS:
  void changed();

 private:
  std::vector<Layer> layers_;
  int slot_count_ = 0;
  TipSource tip_source_;
};

}  // namespace lumivore::controls
