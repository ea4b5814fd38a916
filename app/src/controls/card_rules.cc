/*
 * Adapts the controls' figure and row helpers for QML. Each invokable converts QString and QList
 * arguments to std::string and std::vector, calls the helper, and converts the result back. The
 * class holds no state, so calls may come in any order from any binding. Negative ints from QML
 * are clamped to zero before becoming sizes, and doubles that stand for counts are rounded with
 * round_saturating.
 */
#include "controls/card_rules.h"

#include <cmath>
#include <string>
#include <vector>

#include "controls/figures.h"
#include "controls/row_builders.h"
#include "format/numbers.h"

namespace lumivore::controls {
namespace {

// Text goes out through toStdString and back through fromStdString, so it travels as UTF-8 both
// ways.
QString q(const std::string& text) { return QString::fromStdString(text); }

// QML passes counts as doubles; each one is rounded through ui::round_saturating before the
// integer helpers see it.
std::vector<std::int64_t> counts_of(const QList<double>& counts) {
  std::vector<std::int64_t> out;
  out.reserve(counts.size());
  for (double c : counts) out.push_back(ui::round_saturating(c));
  return out;
}

QList<double> to_list(const std::vector<double>& values) { return QList<double>(values.begin(), values.end()); }

}  // namespace

QString CardRules::numberPart(const QString& value) const { return q(ui::split_unit(value.toStdString()).first); }

QString CardRules::unitPart(const QString& value) const {
  // A value with no unit gives an empty string rather than a null one.
  return q(ui::split_unit(value.toStdString()).second.value_or(""));
}

int CardRules::changeTone(double current, double previous) const {
  return static_cast<int>(change_tone(current, previous));
}

QString CardRules::metricChangeText(double current, double previous) const {
  return q(metric_change(current, previous).text);
}

QString CardRules::changeText(double current, double previous) const {
  return q(ui::format_change(current, previous));
}

QString CardRules::kpiTooltip(bool hasTooltip, const QString& tooltip, const QString& sub) const {
  // QML cannot pass an optional, so hasTooltip separates "no tooltip given" from a given empty
  // one.
  const std::optional<std::string> given = hasTooltip ? std::optional(tooltip.toStdString()) : std::nullopt;
  // The helper's nullopt becomes an empty string, which callers read as no tooltip.
  return q(kpi_tooltip(given, sub.toStdString()).value_or(""));
}

// The fraction is narrowed to float for meter_fraction, then widened back to double.
double CardRules::meterFraction(double fraction) const { return meter_fraction(static_cast<float>(fraction)); }

QString CardRules::oneLine(const QString& text) const { return q(one_line(text.toStdString())); }

QString CardRules::thousands(double count) const { return q(ui::format_thousands(ui::round_saturating(count))); }

QString CardRules::shareCostText(const QString& name, const QString& shareText, double cost) const {
  return q(share_cost_text(name.toStdString(), shareText.toStdString(), cost));
}

QString CardRules::quotaLegendText(const QString& name, const QString& firstCaption, const QList<double>& firstValues,
                                   const QString& secondCaption, const QString& percentText) const {
  return q(quota_legend_text(name.toStdString(), firstCaption.toStdString(),
                             std::vector<double>(firstValues.begin(), firstValues.end()), secondCaption.toStdString(),
                             percentText.toStdString()));
}

int CardRules::pairedCount(int plans, int cells) const {
  // Negative inputs are clamped before the size_t cast. For example, pairedCount(-3, 5) asks
  // paired_count(0, 5) instead of wrapping to a huge count.
  return static_cast<int>(paired_count(static_cast<std::size_t>(std::max(plans, 0)),
                                       static_cast<std::size_t>(std::max(cells, 0))));
}

bool CardRules::cellShown(int column, int plans) const {
  // A negative column returns false by short-circuit, so cell_shown never sees a wrapped index.
  return column >= 0 && cell_shown(static_cast<std::size_t>(column), static_cast<std::size_t>(std::max(plans, 0)));
}

// The kind alone is wrapped in a ColumnPlan for is_fixed.
bool CardRules::isFixedColumn(int kind) const { return is_fixed(ColumnPlan{kind}); }

QList<double> CardRules::shareWidths(const QList<double>& weights, double width, double gap) const {
  return to_list(share_widths(std::vector<double>(weights.begin(), weights.end()), width, gap));
}

// Passes -1 as the last index and reads only the left end.
bool CardRules::roundsLeft(int k) const { return segment_ends(k, -1).left; }

bool CardRules::roundsRight(int k, int last) const { return segment_ends(k, last).right; }

bool CardRules::stepBarOn(int i, int step) const { return step_bar_on(i, step); }

double CardRules::gridMarkX(int i, double width) const { return grid_mark_x(i, width); }

double CardRules::hourLabelX(int hour, double width) const { return hour_label_x(hour, width); }

bool CardRules::hourLabelClear(int hour, double now, double width) const { return hour_label_clear(hour, now, width); }

// Passes width 0 and reads only the x of the extent; the width comes from timelineBarWidth.
double CardRules::timelineBarX(double left, double bed) const { return bar_extent(left, 0, bed).x; }

double CardRules::timelineBarWidth(double left, double width, double bed) const {
  return bar_extent(left, width, bed).width;
}

int CardRules::dashCount(double height) const { return static_cast<int>(dash_count(height)); }

double CardRules::contextBarTotal(double snapshotTotal, const QList<double>& counts) const {
  // The snapshot total and the rounded counts both go to context_bar_total, which picks the total.
  return context_bar_total(snapshotTotal, counts_of(counts));
}

QList<double> CardRules::contextBarFractions(const QList<double>& counts, double total) const {
  // The counts are rounded the same way as in contextBarTotal, so both calls see the same
  // integers.
  return to_list(context_bar_fractions(counts_of(counts), total));
}

QStringList CardRules::firstTexts(const QStringList& texts, int n) const {
  std::vector<std::string> all;
  all.reserve(texts.size());
  for (const QString& t : texts) all.push_back(t.toStdString());
  QStringList out;
  // n is passed to first_texts unchanged; the selection happens on std::string copies and is
  // converted back in order.
  for (const std::string& t : first_texts(all, n)) out.push_back(q(t));
  return out;
}

}  // namespace lumivore::controls
