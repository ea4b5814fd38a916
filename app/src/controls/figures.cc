/*
 * Small rules behind the figure widgets. change_tone grades a change by its percentage.
 * metric_change pairs the format_change text with that tone and spaces the arrows only when the
 * text will sit in a pill. The remaining functions clamp meter fills or join the texts of rows and
 * legends.
 */
#include "controls/figures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/numbers.h"
#include "format/numbers.h"

namespace lumivore::controls {

ChangeTone change_tone(double current, double previous) {
  // !(previous > 0) also catches a NaN previous, and a zero previous would divide by zero below.
  if (!(previous > 0) || current == 0) return ChangeTone::Muted;
  const double pct = (current - previous) / previous * 100;
  // Written negated so that a NaN pct stays muted. For example, 100 against 99.6 is about 0.4%,
  // which is muted, while 101 against 100 is 1%, which is Up.
  if (!(std::abs(pct) >= 0.5)) return ChangeTone::Muted;
  return pct >= 0 ? ChangeTone::Up : ChangeTone::Down;
}

namespace {

std::string spaced_arrows(std::string_view text) {
  static constexpr std::string_view kArrows[] = {"▲", "▼"};
  std::string out;
  // Room for the text plus two added spaces; more arrows only make the string grow.
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    bool arrow = false;
    for (std::string_view a : kArrows) {
      // The arrows are multi-byte UTF-8, so each is matched as a whole sequence, and any other
      // byte is copied one at a time.
      if (text.starts_with(a)) {
        out.append(a).push_back(' ');
        text.remove_prefix(a.size());
        arrow = true;
        break;
      }
    }
    if (!arrow) {
      out.push_back(text.front());
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

MetricChange metric_change(double current, double previous) {
  MetricChange change{ui::format_change(current, previous), change_tone(current, previous)};
  if (change.pill()) change.text = spaced_arrows(change.text);
  return change;
}

std::optional<std::string> kpi_tooltip(const std::optional<std::string>& tooltip, std::string_view sub) {
  if (tooltip) return tooltip;
  if (!sub.empty()) return std::string(sub);
  return std::nullopt;
}

float meter_fraction(float fraction) {
  // A NaN would pass through clamp's comparisons unchanged, so it is mapped to an empty meter
  // first.
  if (std::isnan(fraction)) return 0;
  return std::clamp(fraction, 0.0f, 1.0f);
}

std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\n') c = ' ';
  }
  return out;
}

std::string share_cost_text(std::string_view name, std::string_view share_text, double cost) {
  std::string text(name);
  text.append(" ").append(share_text).append(" · ").append(ui::format_usd(cost));
  return text;
}

std::string quota_legend_text(std::string_view name, std::string_view first_caption,
                              const std::vector<double>& first_values, std::string_view second_caption,
                              std::string_view percent_text) {
  // An empty series shows 0, and only the first value is ever used.
  const double first = first_values.empty() ? 0.0 : first_values.front();
  std::string text(name);
  text.append(" · ").append(first_caption).append(" ").append(lumivore_core::analysis::fixed(first, 0));
  text.append("% · ").append(second_caption).append(" ").append(percent_text);
  return text;
}

}  // namespace lumivore::controls
