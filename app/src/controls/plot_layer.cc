/*
 * Builds chart layers and the geometry helpers that place them. Tint::resolve turns a palette
 * reference into a colour at paint time. The Layer factories fill only the fields their kind uses
 * and leave the rest at their defaults. The axis helpers turn ticks into label layers, while
 * rule_line, hover_slot, slot_x and label_left convert fractions and alignments into pixel
 * positions.
 */
#include "controls/plot_layer.h"

#include <algorithm>
#include <cmath>

#include "theme/theme.h"

namespace lumivore::controls {

// A token takes precedence over an agent. With neither set, or an agent index outside
// palette.agents, the result is fully transparent before alpha scales the alpha channel.
QColor Tint::resolve(const theme::Palette& palette) const {
  theme::Rgba rgba{0, 0, 0, 0};
  if (token != nullptr) {
    rgba = palette.*token;
  } else if (agent >= 0 && agent < static_cast<int>(palette.agents.size())) {
    rgba = palette.agents[static_cast<std::size_t>(agent)];
  }
  rgba.a *= alpha;
  return theme::Theme::to_qcolor(rgba);
}

Layer Layer::label(LayerKind align, QString text, Tint color, QPointF at, QPointF offset, int size, int weight) {
  return {.kind = align, .color = color, .at = at, .offset = offset, .text = std::move(text), .font_size = size,
          .weight = weight};
}

Layer Layer::hrule(double y, Tint color, bool dashed) {
  return {.kind = LayerKind::HRule, .color = color, .at = {0, y}, .dashed = dashed};
}

Layer Layer::vrule(double x, Tint color, bool dashed) {
  return {.kind = LayerKind::VRule, .color = color, .at = {x, 0}, .dashed = dashed};
}

Layer Layer::shade(double x, Tint color) { return {.kind = LayerKind::Shade, .color = color, .at = {x, 0}}; }

Layer Layer::polyline(std::vector<QPointF> points, Tint color, qreal stroke) {
  return {.kind = LayerKind::Polyline, .color = color, .stroke = stroke, .points = std::move(points)};
}

Layer Layer::dot(QPointF centre, qreal radius, Tint color) {
  return {.kind = LayerKind::Dot, .color = color, .at = centre, .radius = radius};
}

std::vector<Layer> y_axis_labels(std::span<const AxisTick> ticks, Tint color) {
  std::vector<Layer> out;
  out.reserve(ticks.size());
  for (const AxisTick& tick : ticks) {
    // A tick below 0.08 puts its label 3 px below the line, and any other tick puts it 16 px
    // above. For example, 0.05 gives (2, 3) and 0.5 gives (2, -16).
    const QPointF offset = tick.fraction < 0.08 ? QPointF(2, 3) : QPointF(2, -16);
    out.push_back(Layer::label(LayerKind::LabelLeft, tick.text, color, {0, tick.fraction}, offset));
  }
  return out;
}

std::vector<Layer> x_axis_labels(std::span<const AxisTick> ticks) {
  std::vector<Layer> out;
  out.reserve(ticks.size());
  for (const AxisTick& tick : ticks) {
    // The 0.001 tolerances catch the edge ticks. For example, 0 is left-aligned, 1 is
    // right-aligned and 0.5 is centred.
    const LayerKind align = tick.fraction <= 0.001   ? LayerKind::LabelLeft
                            : tick.fraction >= 0.999 ? LayerKind::LabelRight
                                                     : LayerKind::LabelCentre;
    out.push_back(Layer::label(align, tick.text, Tint::of(&theme::Palette::text_muted), {tick.fraction, 0}, {0, 2}));
  }
  return out;
}

// For example, extent 200 and fraction 0.25 give 50.5.
qreal rule_line(qreal extent, double fraction) { return std::round(extent * fraction) + 0.5; }

std::optional<int> hover_slot(qreal x, qreal width, int slots) {
  // No slots means no hover: the index below would wrap.
  if (slots < 1) return std::nullopt;
  // For example, x 150, width 300 and 5 slots give 150 / 300 * 4 = 2, so slot 2. A negative x
  // clamps to 0, and a width below 1 is treated as 1.
  const double raw = std::round(x / std::max<qreal>(width, 1) * (slots - 1));
  return static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(slots - 1)));
}

// With one slot, the divisor is 1, so slot 0 sits at x 0. For example, width 300, slot 2 and 5
// slots give 150, the x that hover_slot maps back to slot 2.
qreal slot_x(int slot, qreal width, int slots) { return width * slot / std::max(slots - 1, 1); }

// LabelLeft and every non-label kind keep x as the left edge.
qreal label_left(LayerKind align, qreal x, qreal width) {
  switch (align) {
    case LayerKind::LabelCentre: return x - width / 2;
    case LayerKind::LabelRight: return x - width;
    default: return x;
  }
}

}  // namespace lumivore::controls
