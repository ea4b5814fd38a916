/*
 * Table-driven tests of the figure helpers declared in controls/figures.h, each comparing outputs
 * with literals. They cover metric_change's tone, text and pill flag for pairs of current and
 * previous values, and change_tone's half-percent threshold with NaN inputs. They also cover
 * kpi_tooltip's fallback order, meter_fraction's clamping, one_line and two label formatters.
 */
#include "controls/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumivore::controls {
namespace {

// One row: a current and a previous value, with the tone and text metric_change is expected to
// give for them.
struct FigureCase {
  double current, previous;
  ChangeTone tone;
  const char* text;
};

TEST(MetricChange, SignificantChangesArePillsWithASpaceAfterTheArrow) {
  // 11 against 10 is +10%, so Up with a space after the arrow. 10.04 against 10 is +0.4%, under
  // the threshold, so Muted with no space. 9.95 against 10 reaches −0.5% and turns Down. A
  // previous of 0 gives 新 for a nonzero current and "—" otherwise, and 30 against 10 prints 200%
  // without decimals.
  const FigureCase cases[] = {
      {11, 10, ChangeTone::Up, "▲ 10.0%"},     {9, 10, ChangeTone::Down, "▼ 10.0%"},
      {10.04, 10, ChangeTone::Muted, "▲0.4%"},  {201, 200, ChangeTone::Up, "▲ 0.5%"},
      {5, 0, ChangeTone::Muted, "新"},          {0, 5, ChangeTone::Muted, "—"},
      {0, 0, ChangeTone::Muted, "—"},           {30, 10, ChangeTone::Up, "▲ 200%"},
      {9.96, 10, ChangeTone::Muted, "▼0.4%"},   {9.95, 10, ChangeTone::Down, "▼ 0.5%"},
  };
  for (const auto& c : cases) {
    const MetricChange change = metric_change(c.current, c.previous);
    EXPECT_EQ(change.tone, c.tone) << c.current << " vs " << c.previous;
    EXPECT_EQ(change.text, c.text) << c.current << " vs " << c.previous;
    // A pill is expected exactly when the tone is not Muted.
    EXPECT_EQ(change.pill(), c.tone != ChangeTone::Muted);
  }
}

TEST(ChangeTone, HalfAPercentIsTheThreshold) {
  // 100 against 99.6 is about +0.40% and stays Muted; against 99.4 it is about +0.60% and goes Up.
  EXPECT_EQ(change_tone(100, 99.6), ChangeTone::Muted);
  EXPECT_EQ(change_tone(100, 99.4), ChangeTone::Up);
  EXPECT_EQ(change_tone(std::nan(""), 10), ChangeTone::Muted);
  EXPECT_EQ(change_tone(10, std::nan("")), ChangeTone::Muted);
}

TEST(KpiTooltip, GivenElseSubElseNone) {
  // A given string wins even when it is empty; only nullopt falls back to the sub text, and an
  // empty sub then gives nullopt.
  EXPECT_EQ(kpi_tooltip(std::string("given"), "sub"), "given");
  EXPECT_EQ(kpi_tooltip(std::nullopt, "sub"), "sub");
  EXPECT_EQ(kpi_tooltip(std::nullopt, ""), std::nullopt);
  EXPECT_EQ(kpi_tooltip(std::string(""), "sub"), "");
}

TEST(MeterFraction, ClampedAndNaNEmpty) {
  // Below 0 clamps to 0, above 1 to 1, NaN to 0 and infinity to 1.
  const std::pair<float, float> cases[] = {
      {-0.2f, 0.0f}, {1.7f, 1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(meter_fraction(in), want) << in;
}

TEST(OneLine, LineFeedsBecomeSpaces) {
  EXPECT_EQ(one_line("fix\nbuild"), "fix build");
  // Each line feed becomes one space: runs are not collapsed and a trailing one stays.
  EXPECT_EQ(one_line("a\n\nb\n"), "a  b ");
  EXPECT_EQ(one_line("修复\n构建"), "修复 构建");
}

TEST(ShareCostText, NameShareAndDollars) {
  EXPECT_EQ(share_cost_text("Claude Code", "62%", 12.5), "Claude Code 62% · $12.50");
  // Dollars carry two decimals, but zero is written "$0".
  EXPECT_EQ(share_cost_text("Codex", "<1%", 0), "Codex <1% · $0");
}

TEST(QuotaLegendText, FirstValueWithoutDecimals) {
  // 41.6 rounds to 42%, and an empty first value reads as 0%.
  EXPECT_EQ(quota_legend_text("Claude", "5 小时", {41.6, 50}, "7 天", "12%"), "Claude · 5 小时 42% · 7 天 12%");
  EXPECT_EQ(quota_legend_text("Codex", "今天", {}, "本周", "0%"), "Codex · 今天 0% · 本周 0%");
}

}  // namespace
}  // namespace lumivore::controls
