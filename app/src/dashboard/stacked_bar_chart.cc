/*
 * Turns per-key value lists into stacked bars and paints them, with a hover that picks a slot and
 * fills the tooltip rows. stack_bars sums each slot in key order, and BarGeometry maps slots and
 * values to pixels. Both paint and hover rebuild that geometry from the current size, labels and
 * series. The slot count therefore comes from labels_, and series beyond keys_ are ignored. Each
 * content property write emits contentChanged, which schedules a repaint.
 */
#include "dashboard/stacked_bar_chart.h"

#include <QFont>
#include <QFontDatabase>
#include <QHoverEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "controls/chart_axis.h"
#include "controls/layer_paint.h"
#include "format/numbers.h"

namespace lumivore::dashboard {
namespace {

double slot_value(const std::vector<std::vector<double>>& series, std::size_t key, std::size_t slot) {
  // Missing keys or slots read as 0, so short or absent series add nothing.
  return key < series.size() && slot < series[key].size() ? series[key][slot] : 0.0;
}

}  // namespace

std::vector<std::vector<BarSegment>> stack_bars(const std::vector<std::vector<double>>& series, std::size_t keys,
                                                std::size_t slots) {
  std::vector<std::vector<BarSegment>> stacks(keys, std::vector<BarSegment>(slots));
  // Each slot's segments run upward from the running total: values 3 and 5 give [0, 3] and [3, 8].
  for (std::size_t k = 0; k < slots; ++k) {
    double lower = 0;
    for (std::size_t j = 0; j < keys; ++j) {
      const double upper = lower + slot_value(series, j, k);
      stacks[j][k] = {static_cast<float>(lower), static_cast<float>(upper)};
      lower = upper;
    }
  }
  return stacks;
}

double BarGeometry::bar_width() const {
  // Three quarters of the slot width, capped at 30 px: 240 px over 24 slots gives 7.5.
  return slots == 0 ? 0 : std::min(width / static_cast<double>(slots) * 0.75, 30.0);
}

double BarGeometry::left(std::size_t slot) const {
  if (slots < 2) return (width - bar_width()) / 2;
  const double n = static_cast<double>(slots);
  // The step between left edges is stretched so that the last uncapped bar ends at the right edge.
  // With 240 px and 24 slots the step is 10 × (1 + 0.25/23) ≈ 10.11, and slot 23 runs from 232.5
  // to 240. A single slot is centred.
  return static_cast<double>(slot) * (width / n) * (1 + 0.25 / (n - 1));
}

double BarGeometry::y(double value) const {
  const double t = value_labels ? 14 : 2;
  // Value 0 sits on the axis row at height − 1. top_value sits 14 px from the top when value
  // labels need room above the bars, otherwise 2 px.
  return (height - 1) - value / top_value * (height - 1 - t);
}

std::optional<std::size_t> BarGeometry::hovered(QPointF p) const {
  if (p.x() < 0 || p.y() < 0 || p.x() >= width || p.y() >= height) return std::nullopt;
  if (slots < 2) return 0;
  const double n = static_cast<double>(slots);
  // Divides by the same step that left() uses and rounds, so the pointer picks the slot whose left
  // edge is nearest, clamped to the last slot.
  const double i = std::round(p.x() / ((width / n) * (1 + 0.25 / (n - 1))));
  return static_cast<std::size_t>(std::clamp(i, 0.0, n - 1));
}

StackedBarChart::StackedBarChart(QQuickItem* parent) : ThemedItem(parent) {
  setAcceptHoverEvents(true);
  // Every content change schedules a repaint.
  connect(this, &StackedBarChart::contentChanged, this, [this] { update(); });
}

QVariantList StackedBarChart::series() const {
  QVariantList out;
  for (const auto& values : series_) out.push_back(QVariant::fromValue(QList<qreal>(values.begin(), values.end())));
  return out;
}

// QML passes one QList<qreal> per key; each becomes a vector, and set_values replaces the whole
// series and signals a repaint.
void StackedBarChart::set_series(const QVariantList& series) {
  std::vector<std::vector<double>> values;
  for (const QVariant& one : series) {
    const QList<qreal> list = one.value<QList<qreal>>();
    values.emplace_back(list.begin(), list.end());
  }
  set_values(std::move(values));
}

void StackedBarChart::set_values(std::vector<std::vector<double>> series) {
  series_ = std::move(series);
  Q_EMIT contentChanged();
}

QString StackedBarChart::value_text(double value) const {
  if (percent_values_) return controls::percent_text(value);
  return QString::fromStdString(ui::format_count(static_cast<std::int64_t>(value)));
}

BarGeometry StackedBarChart::geometry() const {
  BarGeometry g;
  g.width = width();
  g.height = height();
  g.slots = static_cast<std::size_t>(labels_.size());
  g.value_labels = value_labels_;
  double tallest = 0;
  // The scale top is the tallest stack over the slots labels_ gives and the keys keys_ gives. The
  // 0.01 floor keeps y() from dividing by zero when every value is 0.
  for (const auto& stack : stack_bars(series_, static_cast<std::size_t>(keys_.size()), g.slots)) {
    for (const BarSegment& s : stack) tallest = std::max(tallest, static_cast<double>(s.upper));
  }
  g.top_value = std::max(0.01, tallest);
  return g;
}

void StackedBarChart::paint(QPainter* painter) {
  const theme::Palette& palette = ThemedItem::palette();
  const BarGeometry g = geometry();
  const std::size_t keys = static_cast<std::size_t>(keys_.size());
  const auto stacks = stack_bars(series_, keys, g.slots);
  const double b = g.bar_width();
  // Keys beyond agents_ fall back to the muted text colour.
  const auto colour = [&](std::size_t key) {
    return key < static_cast<std::size_t>(agents_.size()) ? controls::Tint::of_agent(agents_[key]).resolve(palette)
                                                          : controls::Tint::of(&theme::Palette::text_muted).resolve(palette);
  };
  const QColor background = controls::Tint::of(&theme::Palette::bg_raised).resolve(palette);
  painter->fillRect(QRectF(0, g.height - 1, g.width, 1), controls::Tint::of(&theme::Palette::axis).resolve(palette));
  for (std::size_t j = 0; j < keys; ++j) {
    const QColor c = colour(j);
    for (std::size_t k = 0; k < g.slots; ++k) {
      const BarSegment& s = stacks[j][k];
      const double top = g.y(s.upper);
      // A segment resting on another stops 1 px short of it, leaving a one-pixel seam between
      // stacked colours; the bottom segment reaches the axis row.
      const double bottom = s.lower > 0 ? g.y(s.lower) - 1 : g.y(s.lower);
      painter->fillRect(QRectF(g.left(k), std::min(top, bottom), b, std::abs(bottom - top)), c);
    }
  }
  std::vector<controls::PaintLabel> labels;
  for (std::size_t k = 0; k < g.slots; ++k) {
    double total = 0;
    for (std::size_t j = 0; j < keys; ++j) total += slot_value(series_, j, k);
    // Slots with no positive total, whether zero or NaN, get no cap and no label.
    if (!(total > 0)) continue;
    const double y_top = g.y(total);
    if (rounded_tops_) {
      // The cap takes the colour of the highest key with a positive value in this slot.
      std::size_t top_key = 0;
      for (std::size_t j = keys; j-- > 0;) {
        if (slot_value(series_, j, k) > 0) {
          top_key = j;
          break;
        }
      }
      // The cap, up to 2r px tall at the top of the stack, is first filled with the background and
      // then redrawn as a path with quadratic corners of radius r, at most 2 px and half the bar
      // wide.
      const double r = std::min(b / 2, 2.0);
      const QRectF cap(g.left(k), y_top, b, std::min(g.height - 1 - y_top, 2 * r));
      painter->fillRect(cap, background);
      QPainterPath path;
      path.moveTo(cap.bottomLeft());
      path.lineTo(cap.left(), cap.top() + r);
      path.quadTo(cap.topLeft(), {cap.left() + r, cap.top()});
      path.lineTo(cap.right() - r, cap.top());
      path.quadTo(cap.topRight(), {cap.right(), cap.top() + r});
      path.lineTo(cap.bottomRight());
      path.closeSubpath();
      painter->setRenderHint(QPainter::Antialiasing, true);
      painter->fillPath(path, colour(top_key));
      painter->setRenderHint(QPainter::Antialiasing, false);
    }
    if (value_labels_) {
      // The label sits 13 px above the stack, inside the 14 px that y() leaves free when value
      // labels are on.
      labels.push_back({value_text(total), {g.left(k) + b / 2, y_top - 13}, controls::Tint::of(&theme::Palette::text_muted).resolve(palette), 10, 500,
                        controls::LayerKind::LabelCentre});
    }
  }
  if (!labels.empty()) controls::paint_labels(*painter, labels, background);
}

qreal StackedBarChart::tip_x() const {
  // The centre of the hovered bar, or 0 when no slot is hovered.
  if (!slot_) return 0;
  const BarGeometry g = geometry();
  return g.left(*slot_) + g.bar_width() / 2;
}

qreal StackedBarChart::tip_y() const { return pointer_.point() ? pointer_.point()->y() : 0; }

QString StackedBarChart::tip_title() const {
  return slot_ && *slot_ < static_cast<std::size_t>(labels_.size()) ? labels_[static_cast<qsizetype>(*slot_)] : QString();
}

void StackedBarChart::track(QPointF local, bool inside) {
  // Returns early when the pointer tracker reports no change. Otherwise the slot is recomputed
  // from the tracked point, and the rows list each key with a positive value there, using agent 0
  // for keys beyond agents_.
  if (!pointer_.move(local, inside)) return;
  const auto point = pointer_.point();
  slot_ = point ? geometry().hovered(*point) : std::nullopt;
  std::vector<controls::ChartTipRow> rows;
  if (slot_) {
    for (qsizetype j = 0; j < keys_.size(); ++j) {
      const double value = slot_value(series_, static_cast<std::size_t>(j), *slot_);
      if (!(value > 0)) continue;
      const int agent = j < agents_.size() ? agents_[j] : 0;
      rows.push_back({controls::Tint::of_agent(agent), keys_[j], value_text(value)});
    }
  }
  tip_rows_.set_rows(std::move(rows));
  Q_EMIT tipChanged();
}

void StackedBarChart::hoverMoveEvent(QHoverEvent* event) {
  const QPointF p = event->position();
  // The pointer counts as inside only within the geometry's bounds.
  track(p, geometry().hovered(p).has_value());
}

// Leaving clears the slot and the rows through the same path as a move.
void StackedBarChart::hoverLeaveEvent(QHoverEvent*) { track({}, false); }

}  // namespace lumivore::dashboard
