/*
 * Each setter replaces its state wholesale and emits changed, even when nothing differs.
 */
#include "controls/plot_layers.h"

namespace lumivore::controls {

void PlotLayers::set_layers(std::vector<Layer> layers) {
  layers_ = std::move(layers);
  Q_EMIT changed();
}

void PlotLayers::set_hover(int slot_count, TipSource source) {
  slot_count_ = slot_count;
  tip_source_ = std::move(source);
  Q_EMIT changed();
}

}  // namespace lumivore::controls
