// The weekly token bars and the weekday-by-hour heat map.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "format/numbers.h"
#include "format/qt_text.h"
#include "overview/overview_page.h"
#include "overview/text_cat.h"
#include "overview/weekday_label.h"

namespace lumivore::overview {

namespace {

std::int64_t clamp_i64(std::uint64_t n) {
  return n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(n);
}

unsigned month_of(Date d) { return static_cast<unsigned>(d.month()); }
unsigned day_of(Date d) { return static_cast<unsigned>(d.day()); }

}  // namespace

WeeksChart build_weeks(const Document& doc, double w) {
  WeeksChart chart;
  const std::size_t count = doc.weeks.size();
  chart.weeks = static_cast<int>(count);
  chart.footer = q(cat("共 ", count, " 周"));
  const double inner = std::max(w, 0.0) - 32;
  const double n = static_cast<double>(std::max<std::size_t>(count, 1));
  std::uint64_t top = 1;
  for (const auto& week : doc.weeks) top = std::max(top, week.tokens);
  chart.slot = inner / n;
  // A window too narrow for any bar draws none, and no step is worked out.
  if (chart.slot <= 0) return chart;
  chart.gap = std::clamp(chart.slot / 4, 1.0, 6.0);
  chart.bar_width = chart.slot - chart.gap;
  chart.label_step = chart.bar_width < 30 ? std::max(static_cast<int>(std::ceil(46 / chart.slot)), 1) : 1;
  const bool approx = chart.bar_width < 60;
  chart.bars.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& entry = doc.weeks[i];
    const auto first = lumivore_core::analysis::parse_date(entry.monday);
    if (!first) continue;
    const Date last = lumivore_core::analysis::add_days(*first, 6);
    const std::int64_t tokens = clamp_i64(entry.tokens);
    const bool labelled = (count - 1 - i) % static_cast<std::size_t>(chart.label_step) == 0;
    WeekBar bar;
    bar.index = static_cast<int>(i);
    if (labelled && tokens >= 1) {
      bar.value_label = q(approx ? ui::format_count_approx(tokens) : ui::format_count(tokens));
    }
    bar.bar_height = static_cast<double>(entry.tokens) / static_cast<double>(top) * 100.0;
    bar.opacity = i + 1 == count ? 1.0 : 0.75;
    if (labelled) bar.week_label = q(cat(month_of(*first), "/", day_of(*first)));
    bar.tooltip = q(cat(month_of(*first), "月", day_of(*first), "日 – ", month_of(last), "月", day_of(last),
                        "日 · ", ui::format_count(tokens)));
    bar.week = *first;
    chart.bars.push_back(std::move(bar));
  }
  return chart;
}

HeatMap build_heat(const Document& doc, double w) {
  HeatMap map;
  const double inner = std::max(w, 0.0) - 32;
  map.cell_size = std::max(static_cast<int>(std::floor((inner - 36 - 46) / 24)), 6);
  map.hour_step = map.cell_size < 13 ? 6 : 3;
  for (int h = 0; h < 24; ++h) map.hour_labels.push_back(h % map.hour_step == 0 ? QString::number(h) : QString());
  std::uint64_t top = 1;
  std::uint64_t peak = 0;
  int peak_index = -1;
  for (std::size_t r = 0; r < doc.heat.size(); ++r) {
    for (std::size_t h = 0; h < 24; ++h) {
      const std::uint64_t c = doc.heat[r][h];
      top = std::max(top, c);
      // Ties go to the later slot.
      if (peak_index < 0 || c >= peak) {
        peak = c;
        peak_index = static_cast<int>(r * 24 + h);
      }
    }
  }
  map.rows.reserve(doc.heat.size());
  for (std::size_t r = 0; r < doc.heat.size(); ++r) {
    HeatRow row;
    row.label = q(std::string(weekday_label(static_cast<unsigned>(r))));
    for (std::size_t h = 0; h < 24; ++h) {
      const std::uint64_t c = doc.heat[r][h];
      HeatCell cell;
      cell.index = static_cast<int>(r * 24 + h);
      cell.opacity = static_cast<double>(c) / static_cast<double>(top) * 0.9 + 0.06;
      cell.tooltip = q(cat(weekday_label(static_cast<unsigned>(r)), " ", two_digits(h), ":00 · ",
                           ui::format_thousands(clamp_i64(c)), " 次提问"));
      row.cells.push_back(QVariant::fromValue(cell));
    }
    map.rows.push_back(std::move(row));
  }
  if (peak > 0) {
    map.peak_index = peak_index;
    map.peak_note = q(cat("高峰 ", weekday_label(static_cast<unsigned>(peak_index / 24)), " ", peak_index % 24,
                          " 点 · ", ui::format_thousands(clamp_i64(peak)), " 次"));
  }
  return map;
}

}  // namespace lumivore::overview
