// The drawing instructions of a chart's layers: rules, a shade, polylines,
// dots and text labels, placed by fractions of the layer item's width and
// height. Colours are kept as palette references and resolved when
// painting, so a palette switch only needs a repaint.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "theme/palette.h"

namespace lumivore::controls {

// A colour of the palette: a colour token, or an agent's colour (by its
// enumeration value), times an opacity.
struct Tint {
  theme::ColorField token = nullptr;
  int agent = -1;
  float alpha = 1;

  static Tint of(theme::ColorField token, float alpha = 1) { return {token, -1, alpha}; }
  static Tint of_agent(int agent, float alpha = 1) { return {nullptr, agent, alpha}; }
  QColor resolve(const theme::Palette& palette) const;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// The kind codes of a layer, in their fixed order.
enum class LayerKind : std::uint8_t {
  LabelLeft = 0,
  LabelCentre = 1,
  LabelRight = 2,
  HRule = 3,
  VRule = 4,
  Shade = 5,
  Polyline = 6,
  Dot = 7,
};

struct Layer {
  LayerKind kind = LayerKind::HRule;
  Tint color{};
  // A label's or dot's point, a rule's fraction (y for HRule, x for VRule
  // and Shade).
  QPointF at{};
  QPointF offset{};  // a label's, in px
  QString text{};
  int font_size = 11;
  int weight = 500;
  bool dashed = false;
  qreal stroke = 1.5;  // a polyline's width
  qreal radius = 0;    // a dot's
  std::vector<QPointF> points{};

  static Layer label(LayerKind align, QString text, Tint color, QPointF at, QPointF offset, int size = 11,
                     int weight = 500);
  static Layer hrule(double y, Tint color, bool dashed = false);
  static Layer vrule(double x, Tint color, bool dashed = false);
  static Layer shade(double x, Tint color);
  static Layer polyline(std::vector<QPointF> points, Tint color, qreal stroke = 1.5);
  static Layer dot(QPointF centre, qreal radius, Tint color);

  bool is_label() const { return kind <= LayerKind::LabelRight; }
};

// A tick of an axis: where it sits (a fraction) and what it reads.
struct AxisTick {
  double fraction = 0;
  QString text;
};

// y-axis labels: left-aligned at (0, fraction), 3 px below their line near
// the top edge (fraction < 0.08), else 16 px above it; 11 px, weight 500.
std::vector<Layer> y_axis_labels(std::span<const AxisTick> ticks, Tint color);
// x-axis labels at (fraction, 0), 2 px down: left-aligned at the left edge,
// right-aligned at the right edge, centred between; "text_muted".
std::vector<Layer> x_axis_labels(std::span<const AxisTick> ticks);

// The pixel line of a rule at `fraction` of `extent`: round(extent *
// fraction) + 0.5, on the half pixel so a 1 px line stays sharp.
qreal rule_line(qreal extent, double fraction);
// The hover slot under local x: round(x / max(width, 1) * (slots - 1))
// clamped into the slots; none without slots.
std::optional<int> hover_slot(qreal x, qreal width, int slots);
// The x of a slot's markers: width * slot / max(slots - 1, 1).
qreal slot_x(int slot, qreal width, int slots);
// A label's left edge for its alignment and shaped width.
qreal label_left(LayerKind align, qreal x, qreal width);

// What a chart's hover source tells about one slot.
struct ChartTipRow {
  Tint swatch;
  QString label;
  QString value;
};
struct ChartTipMarker {
  double y = 0;  // fraction of the height
  Tint color;
};
struct ChartTip {
  QString title;
  std::vector<ChartTipRow> rows;
  std::vector<ChartTipMarker> markers;
};

}  // namespace lumivore::controls
