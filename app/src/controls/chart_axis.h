// The value axes of the area charts: the nice axis of counted quantities,
// the quota chart's percentage ticks, and the layers every chart draws for
// its ticks and its reference line.
#pragma once

#include <QString>

#include <span>
#include <vector>

#include "controls/plot_layer.h"

namespace lumivore::controls {

struct Tick {
  double value = 0;
  double position = 0;  // fraction of the plot height from the top
  QString label;
};

struct NiceAxis {
  double step = 1;
  int count = 1;  // steps from 0 to the top
  double top = 1;
};

// A round step for a top value T >= 1 with at most four steps up to T.
// Every caller counts things (tokens, calls, sessions) whose labels are
// whole numbers below 10^4, so the step is never below 1: smaller steps
// would print the same label twice.
NiceAxis nice_axis(double top);
// The axis's ticks 0, step, ..., top in the compact count format, placed
// against the chart's pinned top `high`.
std::vector<Tick> compact_ticks(const NiceAxis& axis, double high);

// s steps from low to high, labelled in the percent format.
std::vector<Tick> percent_ticks(double low, double high, int steps);
// One decimal, a trailing ".0" dropped, then "%": 39 -> "39%", 12.5 -> "12.5%".
QString percent_text(double value);

struct TickLayers {
  std::vector<Layer> back;   // one rule per tick
  std::vector<Layer> front;  // the labels of all but the baseline tick
};
TickLayers tick_layers(std::span<const Tick> ticks);

// A reference line's label at its right end, 4 px in and 16 px above it.
Layer reference_label(double position, QString text);

}  // namespace lumivore::controls
