/*
 * Checks the overview page builders against hand-made documents: content-width clamping, the
 * layout breakpoints, weekly bar geometry and labels, heat-map sizing and peak, headline and tile
 * texts, the three tables, and the record cards with their click targets. Most cases compare exact
 * strings, so a change in any formatter shows up here.
 */
#include "overview/overview_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "format/clock.h"
#include "overview/test_documents.h"

namespace lumivore::overview {
namespace {

using lumivore_core::model::Agent;
using lumivore_core::overview::AgentRow;
using lumivore_core::overview::SessionRef;
using test::small_document;

// Converts to std::string so the comparisons below run on plain strings.
std::string s(const QString& q) { return q.toStdString(); }

TEST(OverviewPage, ContentWidthIsClampedBothWays) {
  // Worked: the side parts add up to 220 + 340 + 48 = 608, so 2000 leaves 1392, capped at 872;
  // 1368 leaves exactly 760; 608 and below give 0.
  EXPECT_EQ(content_width(2000), 872);
  EXPECT_EQ(content_width(1368), 760);
  EXPECT_EQ(content_width(608), 0);
  EXPECT_EQ(content_width(100), 0);
}

TEST(OverviewPage, BreakpointsOfTilesAndAgentColumns) {
  Document d = small_document(0);
  const struct {
    double w;
    bool wide;
    bool wide_agents;
    bool api_in_tooltip;
  } cases[] = {{760, true, true, false}, {759, false, true, false}, {440, false, true, false},
               {439, false, false, true}};
  for (const auto& c : cases) {
    const OverviewPage page = build_page(d, c.w);
    EXPECT_EQ(page.wide, c.wide) << c.w;
    EXPECT_EQ(page.tables.wide_agents, c.wide_agents) << c.w;
    ASSERT_EQ(page.tables.agents.size(), 1u);
    // small_document gives one agent whose cost reads $1.50.
    EXPECT_EQ(s(page.tables.agents[0].tooltip).find("API 等价 $1.50") != std::string::npos, c.api_in_tooltip) << c.w;
  }
}

TEST(OverviewPage, WeeklyBarsAtFullWidth) {
  Document d;
  // 52 consecutive weeks, each valued 1000 × its position, so the last week holds 52,000 and is
  // the tallest.
  for (int i = 0; i < 52; ++i) {
    d.weeks.push_back({lumivore_core::analysis::format_date(
                           lumivore_core::analysis::add_days(Date{std::chrono::year(2025), std::chrono::May,
                                                                  std::chrono::day(5)},
                                                             7 * i)),
                       static_cast<std::uint64_t>(1000 * (i + 1))});
  }
  const WeeksChart chart = build_weeks(d, 872);
  // The slot shares 840 px among 52 weeks, about 16.15 px. Gap plus bar width fill it: 4.04 + 12.1
  // ≈ 16.15.
  EXPECT_NEAR(chart.slot, 840.0 / 52, 1e-9);  // ≈ 16
  EXPECT_NEAR(chart.gap, 4.04, 0.01);
  EXPECT_NEAR(chart.bar_width, 12.1, 0.1);
  // With step 3, bars 51 and 48 carry week labels and bar 50 is blank.
  EXPECT_EQ(chart.label_step, 3);
  ASSERT_EQ(chart.bars.size(), 52u);
  EXPECT_EQ(s(chart.bars[51].week_label), "4/27");
  EXPECT_EQ(s(chart.bars[51].value_label), "5.2 万");  // approximate under 60 px
  EXPECT_EQ(chart.bars[51].opacity, 1.0);
  EXPECT_EQ(chart.bars[51].bar_height, 100.0);
  EXPECT_EQ(chart.bars[50].opacity, 0.75);
  EXPECT_EQ(s(chart.bars[50].week_label), "");
  EXPECT_EQ(s(chart.bars[48].week_label), "4/6");
  // The tooltip spans the week's first to seventh day and gives the raw value.
  EXPECT_EQ(s(chart.bars[0].tooltip), "5月5日 – 5月11日 · 1000");
  EXPECT_EQ(s(chart.footer), "共 52 周");
}

TEST(OverviewPage, WeeklyBarsEdgeCases) {
  Document none;
  const WeeksChart empty = build_weeks(none, 872);
  EXPECT_TRUE(empty.bars.empty());
  EXPECT_EQ(s(empty.footer), "共 0 周");

  Document d;
  // The unparseable week still counts toward the total of 3 and takes an index, so the dated week
  // after it has index 2.
  d.weeks = {{"2026-04-27", 0}, {"not a day", 5}, {"2026-05-11", 200}};
  const WeeksChart chart = build_weeks(d, 872);
  ASSERT_EQ(chart.bars.size(), 2u);  // the undated week has no column
  EXPECT_EQ(chart.bars[1].index, 2);
  // A zero week is a zero-height bar with no value label, but it keeps its week label.
  EXPECT_EQ(chart.bars[0].bar_height, 0.0);
  EXPECT_EQ(s(chart.bars[0].value_label), "");   // nothing to label
  EXPECT_EQ(s(chart.bars[0].week_label), "4/27");
  EXPECT_EQ(s(chart.bars[1].value_label), "200");
  EXPECT_EQ(s(chart.footer), "共 3 周");

  // A window too narrow for any slot: no bars, no step.
  for (double w : {0.0, -50.0, 20.0}) {
    // Even 20 px is too narrow for a positive slot.
    const WeeksChart narrow = build_weeks(d, w);
    EXPECT_TRUE(narrow.bars.empty()) << w;
    EXPECT_EQ(narrow.label_step, 1) << w;
  }
}

TEST(OverviewPage, HeatMapSizesStepsAndPeak) {
  Document d;
  const struct {
    double w;
    int cell;
    int step;
  } sizes[] = {{872, 31, 3}, {760, 26, 3}, {420, 12, 6}, {0, 6, 6}};
  for (const auto& c : sizes) {
    const HeatMap map = build_heat(d, c.w);
    EXPECT_EQ(map.cell_size, c.cell) << c.w;
    EXPECT_EQ(map.hour_step, c.step) << c.w;
  }
  const HeatMap narrow = build_heat(d, 420);
  // With step 6, only hours 0, 6, 12 and 18 are labelled; the other 20 entries are empty strings.
  EXPECT_EQ(narrow.hour_labels, QStringList({"0", "", "", "", "", "", "6", "", "", "", "", "", "12", "", "", "",
                                             "", "", "18", "", "", "", "", ""}));
  EXPECT_EQ(s(narrow.peak_note), "");  // all zero: no peak
  // An all-zero map leaves every cell at the base opacity 0.06.
  EXPECT_NEAR(narrow.rows[0].cells[0].value<HeatCell>().opacity, 0.06, 1e-12);

  // Rows run from 周一 at row 0 to 周日 at row 6. Rows 0 and 6 tie at 40 prompts at hour 9.
  d.heat[0][9] = 40;
  d.heat[6][9] = 40;
  d.heat[2][3] = 10;
  const HeatMap map = build_heat(d, 872);
  EXPECT_EQ(s(map.peak_note), "高峰 周日 9 点 · 40 次");  // the later slot wins a tie
  // The peak index is row × 24 + hour: 6 × 24 + 9 = 153.
  EXPECT_EQ(map.peak_index, 6 * 24 + 9);
  ASSERT_EQ(map.rows.size(), 7u);
  EXPECT_EQ(s(map.rows[6].label), "周日");
  const HeatCell cell = map.rows[2].cells[3].value<HeatCell>();
  EXPECT_EQ(cell.index, 51);
  // Opacity runs linearly from 0.06 up to 0.96 at the peak. Here 10 of 40 gives 0.25 × 0.9 + 0.06
  // = 0.285, and the cell index is 2 × 24 + 3 = 51.
  EXPECT_NEAR(cell.opacity, 10.0 / 40 * 0.9 + 0.06, 1e-12);
  EXPECT_EQ(s(cell.tooltip), "周三 03:00 · 10 次提问");
  EXPECT_NEAR(map.rows[0].cells[9].value<HeatCell>().opacity, 0.96, 1e-12);
}

TEST(OverviewPage, HeadlineAndTiles) {
  Document d = small_document(0, 0);
  d.sessions = 0;
  d.tool_calls = 0;
  d.cache_read = 0;
  d.recent = 120;
  d.before = 100;
  Headline h = build_headline(d);
  // Without a limited range, the label names the recent 30 days and recent_text carries the recent
  // figure.
  EXPECT_EQ(s(h.compare_label), "· 最近 30 天");
  EXPECT_EQ(s(h.recent_text), "120");
  EXPECT_EQ(s(h.per_day), "平均每天 0");
  EXPECT_EQ(s(h.cost_line), "API 等价 $1.50 · 新增 0 · 缓存读 0（0%）");
  std::vector<Tile> tiles = build_tiles(d);
  ASSERT_EQ(tiles.size(), 6u);
  EXPECT_EQ(s(tiles[1].note), "每会话 0 次");
  EXPECT_EQ(s(tiles[2].note), "失败 0.0%");

  // With a 7-day range, the label compares against the previous 7 days and recent_text stays
  // empty.
  d.range_days = 7;
  d.cost = std::nan("");
  h = build_headline(d);
  EXPECT_EQ(s(h.compare_label), "· 较前 7 天");
  EXPECT_EQ(s(h.recent_text), "");
  EXPECT_EQ(s(h.cost_line).substr(0, 14), "API 等价 $0 ");  // a non-finite cost is nothing

  const struct {
    std::int64_t sessions;
    const char* value;
    const char* unit;
  } counts[] = {{99'999, "99,999", ""}, {100'000, "10.0", "万"}};
  for (const auto& c : counts) {
    d.sessions = c.sessions;
    tiles = build_tiles(d);
    EXPECT_EQ(s(tiles[0].value), c.value);
    EXPECT_EQ(s(tiles[0].unit), c.unit);
  }

  d.tokens = 4000;
  d.cache_read = 1000;
  d.days = 4;
  d.sessions = 3;
  d.prompts = 10;
  d.replies = 7;
  d.tool_calls = 8;
  d.tool_errors = 1;
  d.agent_minutes = 150;
  d.active_minutes = 90;
  d.active_days = 3;
  d.longest_streak = 2;
  d.subagents = 1234;
  h = build_headline(d);
  // 4000 tokens over 4 days is 1000 a day, and 1000 cache reads of 4000 tokens is 25%.
  EXPECT_EQ(s(h.per_day), "平均每天 1000");
  EXPECT_NE(s(h.cost_line).find("缓存读 1000（25%）"), std::string::npos);
  tiles = build_tiles(d);
  // Worked: 10 prompts over 3 sessions reads 3 per session. 1 error in 8 calls is 12.5%. 150 agent
  // minutes is 2.5 h, shown as 3, and 0.6 h a day over 4 days. 90 active minutes is 1.5 h, shown
  // as 2, and 0.4 h a day.
  const char* want[][5] = {
      {"ov-sessions", "3", "", "子代理 1,234", ""},
      {"ov-prompts", "10", "", "每会话 3 次", "回复 7"},
      {"ov-tools", "8", "", "失败 12.5%", ""},
      {"ov-agent", "3", "h", "平均每天 0.6h", ""},
      {"ov-you", "2", "h", "平均每天 0.4h", ""},
      {"ov-days", "3", "/ 4", "最长连续 2 天", ""},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s(tiles[i].name), want[i][0]);
    EXPECT_EQ(s(tiles[i].value), want[i][1]) << i;
    EXPECT_EQ(s(tiles[i].unit), want[i][2]) << i;
    EXPECT_EQ(s(tiles[i].note), want[i][3]) << i;
    EXPECT_EQ(s(tiles[i].tooltip), want[i][4]) << i;
  }
}

TEST(OverviewPage, AgentRowsShareAndNote) {
  // Pinning the clock fixes today for the relative first and last labels in the tooltips.
  const ui::PinnedClock clock(1'778'500'140'000);  // 2026-05-11 11:49 UTC
  Document d;
  d.tokens = 100'000;
  // Codex has neither sessions nor calls and is dropped. Kimi has sessions but no calls, so it
  // shows dashes and lands in the note. Cursor's 40 and Pi's 50 of 100,000 tokens fall either side
  // of the 0.05% cut.
  d.by_agent = {
      AgentRow{Agent::Claude, 2, 3, 96'000, 2.0, 1'778'500'000'000, 1'778'500'000'000},
      AgentRow{Agent::Codex, 0, 0, 0, 0, 0, 0},
      AgentRow{Agent::Kimi, 3, 0, 0, 0, 1'778'200'000'000, 1'778'400'000'000},
      AgentRow{Agent::Cursor, 1, 1, 40, 0, 0, 0},
      AgentRow{Agent::Pi, 1, 1, 50, 0, 0, 0},
      AgentRow{std::nullopt, 1, 2, 3910, 0.1, 0, 0},
  };
  const Tables t = build_tables(d, 872);
  ASSERT_EQ(t.agents.size(), 5u);
  EXPECT_EQ(t.agents[1].index, 2);  // the skipped row still counts
  EXPECT_EQ(s(t.agents[0].share), "96.0%");
  EXPECT_EQ(s(t.agents[0].tooltip), "Claude Code · 首次 今天 · 最近 今天");
  EXPECT_FALSE(t.agents[1].has_calls);
  EXPECT_EQ(t.agents[1].meter, 0);
  EXPECT_EQ(s(t.agents[1].tooltip), "Kimi Code · 首次 5/8 · 最近 昨天");
  EXPECT_EQ(s(t.agents[2].share), "<0.1%");  // 0.04 %
  EXPECT_EQ(s(t.agents[3].share), "0.1%");   // 0.05 %
  EXPECT_EQ(s(t.agents[4].name), "其他");
  EXPECT_FALSE(t.agents[4].clickable);
  EXPECT_EQ(t.agents[4].agent_ordinal, -1);
  EXPECT_EQ(s(t.agents_note), "Kimi Code 本地不记录 token，只有会话数");
  // Only Kimi qualifies: Omp has no sessions, Pi has calls, and the unknown agent has no display
  // name.
  EXPECT_EQ(agents_without_tokens({AgentRow{Agent::Kimi, 3, 0, 0, 0, 0, 0}, AgentRow{Agent::Omp, 0, 0, 0, 0, 0, 0},
                                   AgentRow{Agent::Pi, 1, 1, 0, 0, 0, 0}, AgentRow{std::nullopt, 2, 0, 0, 0, 0, 0}}),
            std::vector<std::string>{"Kimi Code"});
}

TEST(OverviewPage, ProjectAndModelTables) {
  Document d = small_document(0);
  // An empty model name must show as (未知模型).
  d.models.push_back({"", 1, 5, 0});
  d.projects_rest = {3, 12345};
  // A rest count of 0 gives no note, even with 9 tokens left over.
  d.models_rest = {0, 9};
  Tables t = build_tables(d, 872);
  EXPECT_EQ(s(t.projects_note), "其余 3 个项目 · 1.23 万");
  EXPECT_EQ(s(t.models_note), "");
  ASSERT_EQ(t.models.size(), 2u);
  EXPECT_EQ(s(t.models[1].name), "(未知模型)");
  EXPECT_EQ(t.projects[0].path, "/w/alpha");
  d.models_rest = {2, 9};
  t = build_tables(d, 872);
  EXPECT_EQ(s(t.models_note), "其余 2 个模型 · 9");
}

TEST(OverviewPage, DurationTexts) {
  const struct {
    std::int64_t ms;
    const char* want;
  } cases[] = {{86'400'000, "1 天"},     {86'399'999, "23h 59m"}, {3'600'000, "1 小时"},
               {59 * 60'000, "59 分钟"}, {129'600'000, "2 天"},   {0, "0 分钟"}};
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.ms), c.want) << c.ms;
}

TEST(OverviewPage, RecordCardsInOrderWithTheirTargets) {
  Document d;
  const SessionRef a{"claude:a", "Alpha", Agent::Claude, "proj"};
  const SessionRef b{"codex:b", "Beta", std::nullopt, ""};
  // One record of each kind. The stretch's date does not parse, so it must produce no card.
  d.records.biggest = {a, 123'456, 2.5};
  d.records.longest = {b, 86'400'000, 12};
  d.records.busiest_day = {"2026-05-10", 5000, 3, 40};
  d.records.priciest_call = {a, 1'778'500'140'000, 90'000, 0.75};
  d.records.most_subagents = {b, 4};
  d.records.longest_stretch = {"bad day", 90, "x"};
  std::vector<RecordCard> cards = build_records(d);
  ASSERT_EQ(cards.size(), 5u);  // the undated stretch is left out
  EXPECT_EQ(s(cards[0].title), "最大的会话");
  EXPECT_EQ(s(cards[0].detail), "proj · 12.3 万 · $2.50");
  EXPECT_EQ(cards[0].agent_ordinal, 0);
  EXPECT_EQ(s(cards[0].tooltip), "Alpha · proj · 12.3 万 · $2.50");
  // Session b has an empty project, so its detail starts with the separator.
  EXPECT_EQ(s(cards[1].detail), " · 1 天 · 12 次提问");
  EXPECT_EQ(cards[1].agent_ordinal, -1);
  EXPECT_EQ(s(cards[2].headline), "5月10日 周日");
  EXPECT_EQ(s(cards[2].detail), "5000 · 3 个会话 · 40 次提问");
  EXPECT_EQ(std::get<ShowDayTarget>(cards[2].target).day,
            (Date{std::chrono::year(2026), std::chrono::May, std::chrono::day(10)}));
  // The call's date comes from its timestamp in local time, and 90,000 context tokens read 9.00 万.
  EXPECT_EQ(s(cards[3].detail), "5月11日 · 上下文 9.00 万 · $0.750");
  EXPECT_EQ(std::get<OpenContextTarget>(cards[3].target), (OpenContextTarget{"claude:a", 1'778'500'140'000}));
  EXPECT_EQ(s(cards[4].detail), "4 个子代理");
  EXPECT_EQ(std::get<OpenSessionTarget>(cards[4].target).key, "codex:b");
  for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].index, static_cast<int>(i));

  const auto rows = card_rows(cards);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[1].size(), 2u);
  EXPECT_EQ(rows[2].size(), 1u);
  EXPECT_TRUE(card_rows({}).empty());
  // A document with no records gives no cards at all.
  EXPECT_TRUE(build_records(Document{}).empty());
}

}  // namespace
}  // namespace lumivore::overview
