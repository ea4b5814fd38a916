/*
 * Chooses a round step and tick count for axes of counted quantities, builds ticks whose positions
 * are fractions of the plot height measured from the top, and turns ticks into rule and label
 * layers. nice_axis feeds compact_ticks, percent_ticks serves percentage charts on its own, and
 * tick_layers takes ticks from either.
 */
#include "controls/chart_axis.h"

#include <algorithm>
#include <cmath>

#include "analysis/numbers.h"
#include "format/numbers.h"

namespace lumivore::controls {

NiceAxis nice_axis(double top) {
  // Clamping avoids the log of zero or of a negative top; a top of 0 comes out as step 1, count 1.
  const double v = std::max(top, 1e-9);
  // The floor of 1 on the step: candidates below it are never tried.
  double base = std::max(std::pow(10.0, std::floor(std::log10(v * 0.25))), 1.0);
  constexpr double kFactors[] = {1, 2, 2.5, 5};
  for (;;) {
    for (const double factor : kFactors) {
      const double step = base * factor;
      // The 1e-9 keeps an exact multiple from rounding up: 1.02 at step 1 needs 2 steps, and a
      // quotient that is 4 up to rounding stays 4.
      const double k = std::ceil(v / step - 1e-9);
      if (k <= 4) {
        const int count = std::max(static_cast<int>(k), 1);
        return {step, count, step * count};
      }
    }
    // No factor fits when the top is near 40 times the base: 39 with base 1 needs 8 steps even at
    // 5, so base 10 gives step 10 and count 4.
    base *= 10;
  }
}

std::vector<Tick> compact_ticks(const NiceAxis& axis, double high) {
  std::vector<Tick> ticks;
  ticks.reserve(static_cast<std::size_t>(axis.count) + 1);
  for (int j = 0; j <= axis.count; ++j) {
    const double value = axis.step * j;
    // Position 1 is the bottom; when high is above axis.top, the top tick lands below the plot's
    // top edge.
    ticks.push_back({value, 1 - value / high, QString::fromStdString(ui::format_compact_number(value))});
  }
  return ticks;
}

QString percent_text(double value) {
  std::string text = lumivore_core::analysis::fixed(value, 1);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  // When the one-decimal text is "-0.0", the step above leaves "-0", which is shown as "0%".
  if (text == "-0") text = "0";
  return QString::fromStdString(text) + QLatin1Char('%');
}

std::vector<Tick> percent_ticks(double low, double high, int steps) {
  std::vector<Tick> ticks;
  if (steps < 1 || high <= low) return ticks;
  // Worked: 39 to 43 in 4 steps gives a width of 1, and the tick at 40 lands at 1 - 1/4 = 0.75.
  const double w = (high - low) / steps;
  for (int j = 0; j <= steps; ++j) {
    const double value = low + w * j;
    ticks.push_back({value, 1 - (value - low) / (high - low), percent_text(value)});
  }
  return ticks;
}

TickLayers tick_layers(std::span<const Tick> ticks) {
  TickLayers out;
  std::vector<AxisTick> labelled;
  for (const Tick& tick : ticks) {
    // A position above 0.999 counts as the baseline, so one computed a hair under 1 still does; it
    // takes the axis colour and gets no label.
    const bool baseline = static_cast<float>(tick.position) > 0.999f;
    out.back.push_back(Layer::hrule(tick.position, Tint::of(baseline ? &theme::Palette::axis : &theme::Palette::grid)));
    if (static_cast<float>(tick.position) < 0.999f) labelled.push_back({tick.position, tick.label});
  }
  out.front = y_axis_labels(labelled, Tint::of(&theme::Palette::text_muted));
  return out;
}

Layer reference_label(double position, QString text) {
  return Layer::label(LayerKind::LabelRight, std::move(text), Tint::of(&theme::Palette::text_muted), {1.0, position},
                      {-4, -16});
}

}  // namespace lumivore::controls
