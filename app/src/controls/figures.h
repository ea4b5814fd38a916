// The rules behind the figure widgets (metric block, KPI and stat tiles,
// change text, meter bar) and the one-line texts of rows and legends.
// Pure functions of their inputs; QML binds to them through `CardRules`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivore::controls {

// How a change against a previous value is coloured: `Up` (red, a rise) and
// `Down` (green) only for a significant change, else muted.
enum class ChangeTone { Muted, Up, Down };

// Significant: previous > 0, current != 0 and |pct| >= 0.5.
ChangeTone change_tone(double current, double previous);

// The metric block's change: the `format_change` text, with a space after
// every arrow when the change is significant (it then sits in a pill).
struct MetricChange {
  std::string text;
  ChangeTone tone = ChangeTone::Muted;
  bool pill() const { return tone != ChangeTone::Muted; }
  friend bool operator==(const MetricChange&, const MetricChange&) = default;
};
MetricChange metric_change(double current, double previous);

// The KPI tile's tooltip: the given one, else the sub text when not empty,
// else none.
std::optional<std::string> kpi_tooltip(const std::optional<std::string>& tooltip, std::string_view sub);

// The meter's fill as a share of its track: clamped to 0..1, NaN empty.
float meter_fraction(float fraction);

// A title on one line: every line feed becomes a space.
std::string one_line(std::string_view text);

// "{name} {share} · {cost}", the cost by `format_usd`.
std::string share_cost_text(std::string_view name, std::string_view share_text, double cost);

// "{name} · {first caption} {first value, no decimals}% · {second caption}
// {percent}"; the first value is 0 for an empty series.
std::string quota_legend_text(std::string_view name, std::string_view first_caption,
                              const std::vector<double>& first_values, std::string_view second_caption,
                              std::string_view percent_text);

}  // namespace lumivore::controls
