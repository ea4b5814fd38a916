/*
 * Builds the quota card's view from DashData for either today or the last seven days: the line
 * plan with its ticks, marks and labels, a tooltip callback, the title strip and legend text,
 * hourly bars and the time axis. Each agent is matched by index across quota_now, the chosen
 * remaining-level list and the chosen spending list, and the first agent is the filled line.
 * Today's raw levels are quarter-hour samples drawn as a line smoothed to four points each. The
 * week's levels are hourly and drawn as steps. Positions along x are fractions of the plot width,
 * and positions along y are fractions from its top.
 */
#include "dashboard/quota_card.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "controls/chart_axis.h"
#include "controls/list_builders.h"
#include "dashboard/dash_order.h"
#include "dashboard/dash_text.h"
#include "format/qt_text.h"
#include "tray/tray_texts.h"

namespace lumivore::dashboard {
namespace {

using controls::Layer;
using controls::LayerKind;
using controls::Tint;
using theme::Palette;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Pixel height of the plot, used to turn the end labels' pixel gaps into fractions of the plot;
// plan.height below sets the same 190.
constexpr double kPlotHeight = 190;
// Smallest drop, in percentage points, that gets a number beside its dot; smaller drops get only
// the dot.
constexpr double kLabelDrop = 2.0;

double sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// "%-m/%-d" of a local time, empty when no calendar date.
std::string month_day(std::int64_t ms) {
  // A zero-padded month and day; any length other than five means no usable date. stoi below
  // strips the zeros, so "03/07" becomes "3/7".
  const std::string text = local_time_text(ms, "%m/%d");
  if (text.size() != 5) return {};
  const int month = std::stoi(text.substr(0, 2));
  const int day = std::stoi(text.substr(3, 2));
  return std::to_string(month) + "/" + std::to_string(day);
}

QString week_slot_text(std::int64_t ms) {
  const std::string date = month_day(ms);
  if (date.empty()) return {};
  const std::string hour = local_time_text(ms, "%H");
  // The hour loses its leading zero the same way, so 09 becomes "9:00".
  return q(date + " " + weekday_name(ms) + " " + std::to_string(std::stoi(hour)) + ":00");
}

QString whole_percent(double value) { return QString::number(value, 'f', 0) + QLatin1Char('%'); }

// "Claude 63%": the short name and the whole percent.
QString level_text(Agent agent, double value) {
  const std::string_view name = tray::short_name(agent);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QLatin1Char(' ') + whole_percent(value);
}

// One agent's levels for the chosen range. raw and spent point into data's vectors and are valid
// only while data is, and line is the drawn copy, which is smoothed for today.
struct Series {
  Agent agent;
  const std::vector<double>* raw;
  std::vector<double> line;
  const std::vector<double>* spent;
};

}  // namespace

QString format_percent(double value) { return controls::percent_text(value); }

QString quota_slot_label(std::size_t slot) {
  // Each slot is 15/4 minutes. Hours are 15·slot/240 and minutes 15·slot/4, both truncated, so
  // slot 10 gives "00:37" and slot 384, the end of the day, wraps to "00:00".
  return QStringLiteral("%1:%2")
      .arg((15 * slot / 240) % 24, 2, 10, QLatin1Char('0'))
      .arg((15 * slot / 4) % 60, 2, 10, QLatin1Char('0'));
}

QString week_hour_label(std::int64_t week_start, std::size_t bucket) {
  const QString text = week_slot_text(week_start + static_cast<std::int64_t>(bucket) * kHourMs);
  return text.isEmpty() ? QString::number(bucket) : text;
}

QuotaScale quota_scale(QuotaRange range, const std::vector<std::vector<double>>& levels) {
  std::vector<controls::QuotaPoint> points;
  // Each level series becomes a point set with an empty second part; controls::quota_range then
  // picks low, high and the step count for the span.
  for (const auto& series : levels) points.push_back({series, {}});
  const auto r = controls::quota_range(range == QuotaRange::Today ? controls::QuotaSpan::Today : controls::QuotaSpan::Week,
                                       points);
  return {r.low, r.high, r.steps};
}

QuotaCardView quota_card(const DashData& data, QuotaRange range, std::int64_t now) {
  const bool today = range == QuotaRange::Today;
  const auto& levels = today ? data.today_left : data.week_left;
  const auto& spent = today ? data.today_use : data.week_use;
  QuotaCardView view;

  std::vector<Series> series;
  // Agents are paired by index, and the loop stops at the shortest of quota_now, levels and spent,
  // so an agent missing either list is left out.
  for (std::size_t i = 0; i < data.quota_now.size() && i < levels.size() && i < spent.size(); ++i) {
    const auto& raw = levels[i];
    // Today's line is monotone-smoothed with four points per raw sample; the week keeps its raw
    // hourly values.
    series.push_back({data.quota_now[i].agent, &raw,
                      today ? controls::monotone_smooth(raw, 4) : raw, &spent[i]});
  }
  std::size_t longest = 0;  // N, raw values
  std::size_t points = 0;   // M, line points
  std::vector<std::vector<double>> raw_levels;
  for (const Series& s : series) {
    longest = std::max(longest, s.raw->size());
    points = std::max(points, s.line.size());
    raw_levels.push_back(*s.raw);
  }
  // The newest raw sample's position as a fraction of the day: sample i sits at 4i/384 = i/96, so
  // 49 samples put now at 0.5. Past 0.85, late puts the now labels on the left of the rule so they
  // stay inside the plot.
  const double x_now = longest > 0 ? 4.0 * static_cast<double>(longest - 1) / 384 : 0;
  const bool late = x_now > 0.85;

  // Scale and ticks.
  const QuotaScale scale = quota_scale(range, raw_levels);
  const double span = scale.top - scale.bottom;
  // Maps a level to a fraction from the top: with bottom 60 and top 100, a level of 88 gives 1 −
  // 28/40 = 0.3.
  const auto y_of = [bottom = scale.bottom, span](double v) { return 1 - (v - bottom) / span; };
  auto& plan = view.plan;
  plan.height = 190;
  // One slot per line point plus a closing edge: 384 smoothed points plus one for today, or 168
  // hours plus one for the week.
  plan.slots = today ? 385 : 169;
  plan.hover_slots = plan.slots;
  plan.tips_id = today ? QStringLiteral("quota-today-tips") : QStringLiteral("quota-week-tips");
  plan.area_id = today ? QStringLiteral("quota-today") : QStringLiteral("quota-week");
  plan.low = scale.bottom;
  plan.high = scale.top;
  plan.ticks = controls::percent_ticks(scale.bottom, scale.top, scale.steps);
  controls::TickLayers ticks = controls::tick_layers(plan.ticks);
  plan.back = std::move(ticks.back);
  if (today && longest > 0) plan.back.push_back(Layer::shade(x_now, Tint::of(&Palette::bg_subtle, 0.6f)));

  // Lines: the first series filled.
  for (std::size_t i = 0; i < series.size(); ++i) {
    controls::AreaSeries area;
    area.values = series[i].line;
    area.stroke = Tint::of_agent(static_cast<int>(series[i].agent.ordinal()));
    // Today's smoothed line is drawn straight between points and the week's hourly levels as
    // steps; only the first agent gets a fill.
    area.style = today ? controls::CurveStyle::Linear : controls::CurveStyle::Step;
    if (i == 0) area.fill = Tint::of_agent(static_cast<int>(series[i].agent.ordinal()), today ? 0.12f : 0.10f);
    plan.series.push_back(std::move(area));
  }
  // One label per line point, up to the longest line. Today's labels give the slot time; the
  // week's give the local date and hour.
  for (std::size_t s = 0; s < points; ++s) {
    plan.labels.push_back(today ? quota_slot_label(s)
                                : week_slot_text(data.week_start + static_cast<std::int64_t>(s) * kHourMs));
  }

  // Front marks.
  if (!today && series.size() == 1 && !series[0].raw->empty()) {
    plan.front.push_back(Layer::hrule(y_of(series[0].raw->front()), Tint::of(&Palette::data_ref), true));
  }
  if (today && longest > 0) {
    plan.front.push_back(Layer::vrule(x_now, Tint::of(&Palette::data_ref), true));
    plan.front.push_back(Layer::label(late ? LayerKind::LabelRight : LayerKind::LabelLeft,
                                      q("现在 " + local_time_text(now)), Tint::of(&Palette::text_muted), {x_now, 0},
                                      {late ? -5.0 : 5.0, 2}));
    // Every fall between consecutive raw samples gets a dot; rises, flat steps and NaN fail drop >
    // 0 and are skipped. A fall of at least kLabelDrop also gets a "−x%" label, so 90 → 87.5 is
    // labelled 2.5% while 90 → 89 is a bare dot.
    for (std::size_t i = 0; i < series.size(); ++i) {
      const auto& v = *series[i].raw;
      const Tint colour = Tint::of_agent(static_cast<int>(series[i].agent.ordinal()));
      for (std::size_t k = 1; k < v.size(); ++k) {
        const double drop = v[k - 1] - v[k];
        if (!(drop > 0)) continue;
        const QPointF at{4.0 * static_cast<double>(k) / 384, y_of(v[k])};
        plan.front.push_back(Layer::dot(at, 3, colour));
        if (drop < kLabelDrop) continue;
        // Points past now − 0.06 put their label on the left so it does not run past the now rule.
        // The first agent's labels sit above the dot and the others' below.
        const bool left = at.x() > x_now - 0.06;
        plan.front.push_back(Layer::label(left ? LayerKind::LabelRight : LayerKind::LabelLeft,
                                          QStringLiteral("−") + format_percent(drop), colour, at,
                                          {left ? -6.0 : 6.0, i == 0 ? -15.0 : 3.0}, 10, 600));
      }
    }
    struct EndLabel {
      double y;
      std::size_t series;
    };
    // End labels give each agent's latest level at the now rule, sorted top to bottom; the stable
    // sort keeps series order on ties.
    std::vector<EndLabel> ends;
    for (std::size_t i = 0; i < series.size(); ++i) {
      if (!series[i].raw->empty()) ends.push_back({y_of(series[i].raw->back()), i});
    }
    stable_insertion_sort(ends, [](const EndLabel& a, const EndLabel& b) { return a.y < b.y; });
    // Each end label sits at least 13 px below the one before, so the first is no higher than 22
    // px from the top (33 px when late). Ends at 0.30 and 0.32 are placed at 0.30 and at 0.30 +
    // 13/190 ≈ 0.368.
    double previous = (late ? 20.0 : 9.0) / kPlotHeight;
    for (const EndLabel& end : ends) {
      const Series& s = series[end.series];
      const double placed = std::max(end.y, previous + 13.0 / kPlotHeight);
      previous = placed;
      plan.front.push_back(Layer::label(
          late ? LayerKind::LabelRight : LayerKind::LabelLeft,
          level_text(s.agent, s.raw->back()),
          Tint::of_agent(static_cast<int>(s.agent.ordinal())), {x_now, placed}, {late ? -5.0 : 5.0, late ? -18.0 : -7.0},
          11, 600));
    }
  }
  // Tick labels go into the front list after all the marks.
  for (Layer& label : ticks.front) plan.front.push_back(std::move(label));

  // Tooltip.
  // The tooltip owns its values: it outlives this document's copy.
  struct TipSeries {
    Agent agent;
    std::vector<double> raw;
    std::vector<double> line;
  };
  std::vector<TipSeries> tip_series;
  for (const Series& one : series) tip_series.push_back({one.agent, *one.raw, one.line});
  view.tips = [tip_series = std::move(tip_series), today, week_start = data.week_start,
               y_of](int slot) -> std::optional<controls::ChartTip> {
    if (slot < 0) return std::nullopt;
    const auto s = static_cast<std::size_t>(slot);
    // Today's hover slot indexes the smoothed line, and (s + 2) / 4 rounds it to the nearest raw
    // sample, so slot 6 reads raw 2. Week slots index both directly.
    const std::size_t f = today ? (s + 2) / 4 : s;
    controls::ChartTip tip;
    tip.title = today ? quota_slot_label(s) : week_slot_text(week_start + slot * kHourMs);
    for (const TipSeries& one : tip_series) {
      // An agent with too few values for this slot is left out; if no agent has a row, there is no
      // tooltip.
      if (f >= one.raw.size() || s >= one.line.size()) continue;
      const Tint colour = Tint::of_agent(static_cast<int>(one.agent.ordinal()));
      tip.rows.push_back({colour, q(std::string(one.agent.display_name())), whole_percent(one.raw[f])});
      tip.markers.push_back({y_of(one.line[s]), colour});
    }
    if (tip.rows.empty()) return std::nullopt;
    return tip;
  };

  // Title strip and legend.
  for (const Series& s : series) {
    // The title shows the latest level and the legend the first, each 0 when the agent has no
    // samples. The spent text appears only when the range's summed spending is positive.
    const double last = s.raw->empty() ? 0 : s.raw->back();
    const double first = s.raw->empty() ? 0 : s.raw->front();
    const double used = sum(*s.spent);
    QuotaTitleEntry entry{s.agent, level_text(s.agent, last), {}};
    if (used > 0) entry.spent = QStringLiteral("▼ %1 %2").arg(today ? "今日" : "7 天", format_percent(used));
    view.title.push_back(std::move(entry));
    view.legend.push_back({s.agent, QStringLiteral("%1 · %2 %3% · %4 %5")
                                        .arg(q(std::string(s.agent.display_name())), today ? "0 点" : "7 天前",
                                             QString::number(first, 'f', 0), today ? "今日用" : "7 天用",
                                             format_percent(used))});
  }
  // True only for the week with one agent, the same case that drew the reference rule.
  view.week_reference = !today && series.size() == 1;
  if (today && data.claude_since) {
    const std::string at = local_time_text(*data.claude_since);
    if (!at.empty()) view.since = q("Claude 自 " + at + " 起有记录");
  }
  // The 2 in today's note is a literal separate from kLabelDrop, so the two must be changed
  // together.
  view.note = today ? QStringLiteral("点 = 每次扣减，≥ %1% 的标了数字").arg(2) : QStringLiteral("柱 = 每小时用掉的额度");
  if (today) {
    view.axis_tip = QStringLiteral("纵轴 %1–%2，按今天的变化范围缩放").arg(format_percent(scale.bottom), format_percent(scale.top));
  }

  // Bars.
  BarsInput& bars = view.bars;
  // 24 hourly buckets for today, labelled by hour number, or 168 for the week, labelled by local
  // date and hour.
  const std::size_t buckets = today ? 24 : 168;
  for (std::size_t b = 0; b < buckets; ++b) bars.labels << (today ? QString::number(b) : week_hour_label(data.week_start, b));
  for (const Series& s : series) {
    bars.series.push_back(*s.spent);
    bars.keys << q(std::string(s.agent.display_name()));
    bars.agents.push_back(static_cast<int>(s.agent.ordinal()));
  }
  bars.id = today ? QStringLiteral("quota-hourly") : QStringLiteral("quota-week");
  bars.rounded_tops = true;
  // Numbers over the bars appear only for today.
  bars.value_labels = today;
  bars.percent_values = true;

  // Time axis.
  std::vector<controls::AxisTick> axis;
  if (today) {
    // Nine ticks from 00:00 to 24:00 every three hours, each at h/24 of the width. The week gets
    // one tick per day at d/7, skipping days with no local date.
    for (int h = 0; h <= 24; h += 3) axis.push_back({h / 24.0, QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'))});
  } else {
    for (int d = 0; d < 7; ++d) {
      const std::int64_t ms = data.week_start + d * kDayMs;
      const std::string date = month_day(ms);
      if (date.empty()) continue;
      axis.push_back({d / 7.0, q(weekday_name(ms) + " " + date)});
    }
  }
  view.axis = controls::x_axis_labels(axis);
  return view;
}

}  // namespace lumivore::dashboard
