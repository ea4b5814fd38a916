/*
 * Checks the dashboard's chart and list builders through the plans they return: the token axis and
 * its tooltips, the quota card's scale, labels, dots, shading and ticks, the bar geometry and
 * stacking, a painted idle bar chart, and the list rows with their project click. Most cases build
 * a DashData by hand with the helpers below and compare single layers, ticks or strings.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cmath>

#include "dashboard/dash_charts.h"
#include "dashboard/dash_lists.h"
#include "dashboard/quota_card.h"
#include "dashboard/stacked_bar_chart.h"
#include "dashboard/token_chart.h"
#include "dashboard/utc_test.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace lumivore::dashboard {
namespace {

using controls::LayerKind;

class DashCharting : public UtcTest {};

// One Claude agent with 288 zeroed slots for today and for yesterday, the whole total put in the
// first slot, and the current bucket at the last slot.
DashData with_total(double tokens) {
  DashData d;
  d.agents = {Agent::Claude};
  d.today_series = {std::vector<double>(288, 0)};
  d.yesterday_series = {std::vector<double>(288, 0)};
  d.today_series[0][0] = tokens;
  d.bucket_now = 287;
  return d;
}

TEST_F(DashCharting, TokenChartScale) {
  struct Case {
    double total;
    double step;
    double top;
  };
  // An idle day still gets a 1-step axis (steps never go below 1).
  for (const Case& c : {Case{0, 1, 2}, Case{12'345, 5'000, 15'000}, Case{330'000'000, 100'000'000, 400'000'000}}) {
    const auto view = token_chart(with_total(c.total));
    ASSERT_GE(view.plan.ticks.size(), 2u);
    EXPECT_DOUBLE_EQ(view.plan.ticks[1].value, c.step) << c.total;
    EXPECT_DOUBLE_EQ(view.plan.high, c.top) << c.total;
  }
}

TEST_F(DashCharting, TokenTooltipBeyondNowHasOnlyYesterday) {
  DashData d = with_total(100);
  d.bucket_now = 10;
  const auto view = token_chart(d);
  const auto inside = view.tips(5);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->rows.size(), 2u);
  // Slot 100 lies past bucket 10, so only yesterday's running total remains; its title is 100 × 5
  // min = 500 min, shown as 08:20.
  const auto beyond = view.tips(100);
  ASSERT_TRUE(beyond);
  ASSERT_EQ(beyond->rows.size(), 1u);
  EXPECT_EQ(beyond->rows[0].label, QStringLiteral("昨日累计"));
  EXPECT_EQ(beyond->title, QStringLiteral("08:20"));
}

TEST_F(DashCharting, NoSwitchesWithoutQuota) {
  DashCharts charts;
  // Asking for metric 1 before any data arrives shows neither the switches nor the quota chart.
  charts.setMetric(1);
  EXPECT_FALSE(charts.show_switches());
  EXPECT_FALSE(charts.quota_shown());
  auto d = std::make_shared<DashData>(with_total(10));
  d->quota_now.push_back({});
  d->today_left.push_back({80, 79});
  d->today_use.push_back(std::vector<double>(24, 0));
  d->week_left.push_back({80});
  d->week_use.push_back(std::vector<double>(168, 0));
  charts.set_data(d);
  EXPECT_TRUE(charts.quota_shown());  // the choice comes back
  EXPECT_EQ(charts.bar_id(), QStringLiteral("quota-hourly"));
  // Range 1 switches the bar to the weekly quota chart.
  charts.setRange(1);
  EXPECT_EQ(charts.bar_id(), QStringLiteral("quota-week"));
}

TEST_F(DashCharting, QuotaScaleExamples) {
  struct Case {
    QuotaRange range;
    std::vector<double> values;
    double bottom, top;
    int steps;
  };
  // For example, 62..70 on today gives 60..72 in 6 steps, an empty today gives 99.5..100 in one
  // step, and every week case keeps 0 at the bottom.
  const Case cases[] = {
      {QuotaRange::Today, {62, 66, 70}, 60, 72, 6},
      {QuotaRange::Today, {97.5, 98}, 97, 98.5, 3},
      {QuotaRange::Today, {73.2, 85}, 70, 90, 4},
      {QuotaRange::Today, {0, 100}, 0, 100, 5},
      {QuotaRange::Today, {}, 99.5, 100, 1},
      {QuotaRange::Week, {95}, 0, 100, 5},
      {QuotaRange::Week, {10}, 0, 20, 5},
      {QuotaRange::Week, {50}, 0, 60, 5},
  };
  for (const Case& c : cases) {
    const auto s = quota_scale(c.range, {c.values});
    EXPECT_DOUBLE_EQ(s.bottom, c.bottom);
    EXPECT_DOUBLE_EQ(s.top, c.top);
    EXPECT_EQ(s.steps, c.steps);
  }
}

TEST_F(DashCharting, PercentAndSlotLabels) {
  // One decimal is kept and a trailing .0 is dropped: 12.46 shows as 12.5%, 0.04 rounds to 0% and
  // 99.96 to 100%.
  EXPECT_EQ(format_percent(12.0), QStringLiteral("12%"));
  EXPECT_EQ(format_percent(12.46), QStringLiteral("12.5%"));
  EXPECT_EQ(format_percent(0.04), QStringLiteral("0%"));
  EXPECT_EQ(format_percent(99.96), QStringLiteral("100%"));
  // A slot is 1440 / 384 = 3.75 min: slot 57 is 213.75 min, shown as 03:33; slot 6 is 22.5 min,
  // shown as 00:22; slot 384 wraps to 00:00.
  EXPECT_EQ(quota_slot_label(57), QStringLiteral("03:33"));
  EXPECT_EQ(quota_slot_label(384), QStringLiteral("00:00"));
  EXPECT_EQ(quota_slot_label(6), QStringLiteral("00:22"));
  const std::int64_t monday_9_march = 1773014400000;  // 2026-03-09 00:00 UTC
  EXPECT_EQ(week_hour_label(monday_9_march, 0), QStringLiteral("3/9 周一 0:00"));
  // 4 × 24 + 9 hours after the week start lands on the fifth day at 9:00.
  EXPECT_EQ(week_hour_label(monday_9_march, 4 * 24 + 9), QStringLiteral("3/13 周五 9:00"));
}

// One Claude quota with the given today points, zeroed hourly and weekly use, no weekly points,
// and a week start in epoch milliseconds.
DashData quota_day(std::vector<double> left, std::int64_t week_start = 1773014400000) {
  DashData d;
  lumivore_core::model::Quota q;
  q.agent = Agent::Claude;
  d.quota_now = {q};
  d.today_left = {std::move(left)};
  d.today_use = {std::vector<double>(24, 0)};
  d.week_left = {{}};
  d.week_use = {std::vector<double>(168, 0)};
  d.week_start = week_start;
  return d;
}

// Keeps only the texts of label layers, in order.
std::vector<QString> texts(const std::vector<controls::Layer>& layers) {
  std::vector<QString> out;
  for (const auto& l : layers) {
    if (l.is_label()) out.push_back(l.text);
  }
  return out;
}

TEST_F(DashCharting, QuotaDropsGetDotsAndNumbersFromTwo) {
  // Drops of 1.5, 2.0 and 2.46, then a rise.
  const auto view = quota_card(quota_day({90, 88.5, 86.5, 84.04, 100}), QuotaRange::Today, 0);
  int dots = 0;
  // Each of the three drops gets a dot; the final rise to 100 gets none.
  for (const auto& l : view.plan.front) dots += l.kind == LayerKind::Dot;
  EXPECT_EQ(dots, 3);
  const auto labels = texts(view.plan.front);
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("−2%")), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("−2.5%")), labels.end());
  // Only drops of 2 points or more get a number: the 2.0 drop reads −2%, the 2.46 drop reads
  // −2.5%, and the 1.5 drop has no label.
  EXPECT_EQ(std::find(labels.begin(), labels.end(), QStringLiteral("−1.5%")), labels.end());
}

TEST_F(DashCharting, QuotaLateDayFlipsTheLabels) {
  for (const std::size_t n : {std::size_t{83}, std::size_t{82}}) {
    const auto view = quota_card(quota_day(std::vector<double>(n, 70)), QuotaRange::Today, 0);
    // Points sit 4 slots apart out of 384, so n points end at 4(n − 1)/384: 83 points reach about
    // 0.854 and count as late, while 82 points reach about 0.844 and don't.
    const bool late = 4.0 * static_cast<double>(n - 1) / 384 > 0.85;
    for (const auto& l : view.plan.front) {
      if (l.text.startsWith(QStringLiteral("现在"))) {
        // Late in the day the "现在" label becomes LabelRight, and the level label moves up from −7
        // to −18.
        EXPECT_EQ(l.kind, late ? LayerKind::LabelRight : LayerKind::LabelLeft) << n;
      }
      if (l.text == QStringLiteral("Claude 70%")) {
        EXPECT_DOUBLE_EQ(l.offset.y(), late ? -18 : -7) << n;
      }
    }
  }
}

TEST_F(DashCharting, QuotaTooltipAndEmpty) {
  std::vector<double> left(10, 90);
  left[2] = 80;
  const auto view = quota_card(quota_day(left), QuotaRange::Today, 0);
  // The ten points sit at slots 0 to 36, four apart; slot 6 shows the third point's 80%, and slot
  // 37 lies past the last point.
  const auto tip = view.tips(6);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->title, QStringLiteral("00:22"));
  ASSERT_EQ(tip->rows.size(), 1u);
  EXPECT_EQ(tip->rows[0].value, QStringLiteral("80%"));
  EXPECT_FALSE(view.tips(37));  // beyond the last point
  const auto empty = quota_card(quota_day({}), QuotaRange::Today, 0);
  EXPECT_FALSE(empty.tips(0));
  // With no points the title still names the agent, at 0%.
  EXPECT_EQ(empty.title.size(), 1u);
  EXPECT_EQ(empty.title[0].level, QStringLiteral("Claude 0%"));
}

// Returns the first layer with the given kind and colour, or null when there is none.
const controls::Layer* find_layer(const std::vector<controls::Layer>& layers, LayerKind kind, controls::Tint color) {
  const auto found = std::find_if(layers.begin(), layers.end(),
                                  [&](const controls::Layer& l) { return l.kind == kind && l.color == color; });
  return found == layers.end() ? nullptr : &*found;
}

TEST_F(DashCharting, QuotaWeekAtThreePercent) {
  DashData d = quota_day({});
  d.week_left = {{3, 2}};
  const auto plan = quota_card(d, QuotaRange::Week, 0).plan;
  std::vector<QString> ticks;
  for (const auto& tick : plan.ticks) ticks.push_back(tick.label);
  // Week values 3 and 2 give an axis from 0 to 20 in steps of 4.
  EXPECT_EQ(ticks, (std::vector<QString>{"0%", "4%", "8%", "12%", "16%", "20%"}));
  EXPECT_EQ(plan.slots, 169);
  EXPECT_EQ(plan.tips_id, "quota-week-tips");
  ASSERT_EQ(plan.series.size(), 1u);
  EXPECT_EQ(plan.series[0].style, controls::CurveStyle::Step);
  // One source: its first value as a dashed line.
  const auto* ref = find_layer(plan.front, LayerKind::HRule, controls::Tint::of(&theme::Palette::data_ref));
  ASSERT_NE(ref, nullptr);
  // The rule's y is a fraction counted down from the top: 3 on a 0–20 scale gives 1 − 3/20 = 0.85.
  EXPECT_DOUBLE_EQ(ref->at.y(), 1 - 3.0 / 20);
}

TEST_F(DashCharting, QuotaTodayShadesOnlyTheFirstArea) {
  DashData d = quota_day({40, 42});
  lumivore_core::model::Quota codex;
  codex.agent = Agent::Codex;
  d.quota_now.push_back(codex);
  d.today_left.push_back({10, 12});
  d.today_use.push_back(std::vector<double>(24, 0));
  d.week_left.push_back({});
  d.week_use.push_back(std::vector<double>(168, 0));
  const auto plan = quota_card(d, QuotaRange::Today, 0).plan;
  EXPECT_EQ(plan.tips_id, "quota-today-tips");
  EXPECT_EQ(plan.slots, 385);
  ASSERT_EQ(plan.series.size(), 2u);
  const int claude = static_cast<int>(Agent(Agent::Claude).ordinal());
  const int codex_colour = static_cast<int>(Agent(Agent::Codex).ordinal());
  EXPECT_EQ(plan.series[0].fill, controls::Tint::of_agent(claude, 0.12f));
  // Only the first agent's area is filled, at 0.12; the second agent gets a stroke alone.
  EXPECT_FALSE(plan.series[1].fill.has_value());
  EXPECT_EQ(plan.series[1].stroke, controls::Tint::of_agent(codex_colour));
  EXPECT_EQ(plan.series[0].style, controls::CurveStyle::Linear);
  const double now_x = 4.0 / 384;
  const auto* band = find_layer(plan.back, LayerKind::Shade, controls::Tint::of(&theme::Palette::bg_subtle, 0.6f));
  ASSERT_NE(band, nullptr);
  // With two points the current slot is 4 of 384, and the shaded band is placed at that x.
  EXPECT_DOUBLE_EQ(band->at.x(), now_x);
  EXPECT_NE(find_layer(plan.front, LayerKind::VRule, controls::Tint::of(&theme::Palette::data_ref)), nullptr);
}

TEST(BarGeometry, WidthsEdgesAndHover) {
  BarGeometry g{1000, 72, 288, 0.01, false};
  EXPECT_NEAR(g.bar_width(), 2.604, 1e-3);
  // With 288 bars the last bar's right side lands exactly on the 1000 px edge.
  EXPECT_NEAR(g.left(287) + g.bar_width(), 1000, 1e-9);
  BarGeometry wide{1000, 72, 24, 0.01, false};
  EXPECT_DOUBLE_EQ(wide.bar_width(), 30);
  EXPECT_NEAR(wide.left(23), 968.75, 1e-9);
  // x = 999.9 still falls on bar 23, but x = 1000 and y = 72 count as outside.
  EXPECT_EQ(wide.hovered({999.9, 10}), std::optional<std::size_t>(23));
  EXPECT_FALSE(wide.hovered({1000, 10}));  // right edge excluded
  EXPECT_FALSE(wide.hovered({10, 72}));    // bottom edge excluded
  EXPECT_EQ(wide.hovered({0, 0}), std::optional<std::size_t>(0));
  // Between bar 0 (ends at 30) and bar 1 (starts at ~43.5): the nearer left edge.
  EXPECT_EQ(wide.hovered({21, 10}), std::optional<std::size_t>(0));
  // x = 21 is 21 from bar 0's left edge and 22.5 from bar 1's at about 43.5, so it picks bar 0; x
  // = 23 is 23 against 20.5, so it picks bar 1.
  EXPECT_EQ(wide.hovered({23, 10}), std::optional<std::size_t>(1));
  // Value 0 sits at y = 71, one pixel above the 72 px bottom.
  EXPECT_DOUBLE_EQ(g.y(0), 71);
  g.top_value = 10;
  EXPECT_DOUBLE_EQ(g.y(10), 2);
  g.value_labels = true;
  // Turning on value labels moves the top value from y = 2 to y = 14, leaving 12 px above the bar.
  EXPECT_DOUBLE_EQ(g.y(10), 14);
}

TEST(StackedBarPaint, AnIdleDayShowsOnlyTheAxisLine) {
  StackedBarChart chart;
  chart.setSize({200, 72});
  QStringList labels;
  for (int k = 0; k < 288; ++k) labels << QString::number(k);
  chart.setProperty("labels", labels);
  chart.setProperty("keys", QStringList{QStringLiteral("Claude Code")});
  chart.setProperty("agents", QVariant::fromValue(QList<int>{0}));
  chart.setProperty("roundedTops", true);
  chart.setProperty("valueLabels", true);
  chart.set_values({std::vector<double>(288, 0)});
  QImage image(200, 72, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    chart.paint(&painter);
  }
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Only row 71, the axis line, may hold any coverage; the all-zero series draws nothing else.
      ASSERT_EQ(qAlpha(image.pixel(x, y)) > 0, y == 71) << x << "," << y;
    }
  }
}

TEST(BarGeometry, Stacks) {
  // Stacks are indexed by key, then by slot: at slot 0, key 1 stacks its 2 on series 0's 1, giving
  // 1..3.
  const auto stacks = stack_bars({{1, 0}, {2}}, 3, 2);
  ASSERT_EQ(stacks.size(), 3u);
  EXPECT_FLOAT_EQ(stacks[1][0].lower, 1);
  EXPECT_FLOAT_EQ(stacks[1][0].upper, 3);
  EXPECT_FLOAT_EQ(stacks[1][1].upper, 0);  // a short series counts 0
  EXPECT_FLOAT_EQ(stacks[2][0].lower, 3);  // a key without a series
  EXPECT_FLOAT_EQ(stacks[2][0].upper, 3);
}

TEST_F(DashCharting, ListsRowsAndScope) {
  auto d = std::make_shared<DashData>();
  d->today_tokens = 0;
  d->top_models = {{"", 0, 0}};
  d->top_projects = {{"", "(无项目)", 5, 0}, {"/w/a", "a", 5, 0}};
  d->quota_shares = {{"a", Agent::Codex, 142}, {"b", Agent::Claude, 100.5}};
  lumivore_core::index::RecentCall call;
  call.model = "m";
  d->recent_calls = {call};
  DashLists lists;
  EXPECT_TRUE(lists.ranks_empty());
  lists.set_data(d);
  EXPECT_FALSE(lists.ranks_empty());
  const auto model = lists.models()[0].toMap();
  // The empty name shows as "(未知)", and a zero token total gives a 0.0% share.
  EXPECT_EQ(model[QStringLiteral("name")].toString(), QStringLiteral("(未知)"));
  EXPECT_EQ(model[QStringLiteral("share")].toString(), QStringLiteral("0.0%"));
  // A quota share of 142 reads "超出 42%", the part above 100; the 100.5 share has an empty tip.
  EXPECT_EQ(lists.shares()[0].toMap()[QStringLiteral("share")].toString(), QStringLiteral("超出 42%"));
  EXPECT_TRUE(lists.shares()[1].toMap()[QStringLiteral("tip")].toString().isEmpty());
  const auto recent = lists.recent()[0].toMap();
  EXPECT_EQ(recent[QStringLiteral("cache")].toString(), QStringLiteral("0%"));
  // A 0% cache rate gets the "warning" tone, and the tip carries the model name.
  EXPECT_EQ(recent[QStringLiteral("cacheTone")].toString(), QStringLiteral("warning"));
  EXPECT_EQ(recent[QStringLiteral("tip")].toString(), QStringLiteral("m"));
  QSignalSpy scoped(&lists, &DashLists::scopeProject);
  lists.projectClicked(0);  // no path: no click
  lists.projectClicked(1);
  // Only the click on the row with a path emits, once, carrying that path.
  ASSERT_EQ(scoped.count(), 1);
  EXPECT_EQ(scoped.takeFirst().at(0).value<shell::ScopeProjectEvent>().project, "/w/a");
}

}  // namespace
}  // namespace lumivore::dashboard
