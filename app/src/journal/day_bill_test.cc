/*
 * Tests the day bill builders and week_page. The helpers make ModelEffort rows costing 0.1 with
 * one call, and AgentBills whose i-th row is named m<i> with input 10 and 100 + i tokens; fields
 * are read back as strings with str.
 */
#include "journal/day_bill.h"

#include <gtest/gtest.h>

#include "format/numbers.h"
#include "journal/week_view.h"
#include "testing/variant_fields.h"

namespace lumivore::journal {
namespace {

using lumivore::testing::str;
using lumivore_core::analysis::AgentBill;
using lumivore_core::analysis::DayBill;

// Only input and tokens are set; output, cache writes and cache reads keep their defaults.
ModelEffort row(std::string model, std::int64_t input, std::int64_t tokens = 10, Agent agent = Agent::Claude) {
  ModelEffort r;
  r.agent = agent;
  r.model = std::move(model);
  r.input = input;
  r.tokens = tokens;
  r.cost = 0.1;
  r.calls = 1;
  return r;
}

AgentBill bill_of(Agent agent, double cost, std::optional<double> quota, std::size_t rows) {
  AgentBill b;
  b.agent = agent;
  b.cost = cost;
  b.quota_spent = quota;
  // Tokens of 100 + i give the seventh row, m6, 106 tokens, the figure the fold link reports.
  for (std::size_t i = 0; i < rows; ++i) b.models.push_back(row("m" + std::to_string(i), 10, 100 + i));
  return b;
}

TEST(DayBill, SectionEdges) {
  DayBill bill;
  // Both agents cost 0: no split, no lines and no chips, but each still gets a card.
  bill.agents = {bill_of(Agent::Claude, 0, std::nullopt, 1), bill_of(Agent::Codex, 0, std::nullopt, 1)};
  const QVariantMap unpaid = bill_section(bill, std::nullopt, {});
  EXPECT_TRUE(unpaid["split"].toList().isEmpty());
  EXPECT_TRUE(unpaid["lines"].toList().isEmpty());
  EXPECT_EQ(unpaid["cards"].toList().size(), 2);
  EXPECT_TRUE(unpaid["quotaChips"].toList().isEmpty());
  const QVariantList tiles = unpaid["tiles"].toList();
  // With no tokens set the cache share falls to 0%, and with no previous entry the cost tile's sub
  // is empty.
  EXPECT_EQ(str(tiles[0].toMap(), "sub"), "缓存读 0%");
  EXPECT_EQ(str(tiles[1].toMap(), "sub"), "");
  EXPECT_EQ(str(tiles[2].toMap(), "sub"), "2 家 agent");

  // Claude costs 3 of the day's 4 with a quota of 12; Codex costs 1 with none, so only one chip
  // appears.
  bill.agents = {bill_of(Agent::Claude, 3, 12.0, 1), bill_of(Agent::Codex, 1, std::nullopt, 1)};
  bill.cost = 4;
  bill.tokens = 1000;
  bill.agents[0].models[0].cache_reads = 250;
  // The previous entry's cost of 2.5 is what the cost tile's sub shows.
  const QVariantMap paid = bill_section(bill, DayEntry{1, 1, 1, 2.5, {}}, {});
  const QVariantList lines = paid["lines"].toList();
  ASSERT_EQ(lines.size(), 2);
  // 3 / 4 gives the first line "75%".
  EXPECT_EQ(str(lines[0].toMap(), "share"), "75%");
  EXPECT_EQ(paid["quotaChips"].toList().size(), 1);
  // 250 cache reads over 1000 tokens gives 25%.
  EXPECT_EQ(str(paid["tiles"].toList()[0].toMap(), "sub"), "缓存读 25%");
  EXPECT_EQ(str(paid["tiles"].toList()[1].toMap(), "sub"), "前一天 " + QString::fromStdString(ui::format_usd(2.5)));
}

TEST(DayBill, QuotaTones) {
  // Values on each side of the 5 and 20 boundaries.
  const std::pair<double, int> cases[] = {{4.9, 0}, {5, 3}, {19.6, 3}, {20, 4}};
  for (const auto& [share, tone] : cases) EXPECT_EQ(quota_tone(share), tone) << share;
  const QVariantMap card = agent_card(bill_of(Agent::Claude, 1, 19.6, 1), {});
  // 19.6 rounds to "20%" in the text while the tone stays at 3.
  EXPECT_EQ(str(card, "quota"), "本周额度 20%");
  EXPECT_EQ(card["quotaTone"].toInt(), 3);
  EXPECT_EQ(str(agent_card(bill_of(Agent::Claude, 1, std::nullopt, 1), {}), "quota"), "无额度数据");
}

TEST(DayBill, CardsFoldAfterSix) {
  // Exactly six rows fit with no link.
  const QVariantMap six = agent_card(bill_of(Agent::Claude, 1, std::nullopt, 6), {});
  EXPECT_EQ(six["rows"].toList().size(), 6);
  EXPECT_EQ(str(six, "more"), "");
  const AgentBill seven_rows = bill_of(Agent::Claude, 1, std::nullopt, 7);
  const QVariantMap seven = agent_card(seven_rows, {});
  EXPECT_EQ(seven["rows"].toList().size(), 6);
  // The seventh row, hidden, is counted with its 106 tokens.
  EXPECT_EQ(str(seven, "more"), "其余 1 个组合 · 106");
  // Expanding by scope 0 and the agent's ordinal shows all seven rows and clears the link.
  const QVariantMap open = agent_card(seven_rows, {{0, Agent(Agent::Claude).ordinal()}});
  EXPECT_EQ(open["rows"].toList().size(), 7);
  EXPECT_EQ(str(open, "more"), "");
}

TEST(DayBill, BarsAgainstTheLargestRowEvenHidden) {
  AgentBill b = bill_of(Agent::Claude, 1, std::nullopt, 7);
  b.models[6].input = 1100;  // hidden behind the link
  const QVariantList rows = agent_card(b, {})["rows"].toList();
  EXPECT_DOUBLE_EQ(rows[0].toMap()["barWidth"].toDouble(), 4.0);  // 110 × 10 / 1100 = 1, at least 4
  b.models[0].input = 550;
  // With the largest row still at 1100, 110 × 550 / 1100 gives 55.
  EXPECT_DOUBLE_EQ(agent_card(b, {})["rows"].toList()[0].toMap()["barWidth"].toDouble(), 55.0);
  // Only the buckets with tokens make segments; none at all leaves the bar empty.
  ModelEffort mixed = row("", 0);
  // Input 0 is dropped, so output and cache writes make two segments, the first being part 1.
  mixed.output = 3;
  mixed.cache_writes = 2;
  const QVariantMap r = model_bill_row(mixed, 10);
  EXPECT_EQ(r["segments"].toList().size(), 2);
  EXPECT_EQ(r["segments"].toList()[0].toMap()["part"].toInt(), 1);
  // A row with every bucket at 0 makes no segment, and its empty model name shows the placeholder.
  EXPECT_TRUE(model_bill_row(row("x", 0), 10)["segments"].toList().isEmpty());
  EXPECT_EQ(str(r, "model"), "(未知模型)");
  EXPECT_EQ(str(r, "effort"), "—");
}

TEST(DayBill, CallCountsAndSteps) {
  ModelEffort r = row("m", 1);
  // 99999 is printed with separators; at 100000 the text is expected to match format_count's.
  r.calls = 99999;
  EXPECT_EQ(str(combo_bill_row(r), "calls"), "99,999 次");
  r.calls = 100000;
  EXPECT_EQ(str(combo_bill_row(r), "calls"), QString::fromStdString(ui::format_count(100000) + " 次"));
  // 0 and -2 are dropped, and the kept pair is flipped to (count, label).
  const std::array<std::pair<int, std::int64_t>, 3> buckets{{{0, 0}, {1, -2}, {2, 5}}};
  const auto kept = nonzero_buckets(buckets);
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_EQ(kept[0], (std::pair<std::int64_t, int>{5, 2}));
  // Filtering by agent keeps the rows in their input order.
  std::vector<ModelEffort> combos{row("a", 1, 1, Agent::Codex), row("b", 1, 1, Agent::Claude),
                                  row("c", 1, 1, Agent::Codex)};
  const auto codex = combos_of_agent(combos, Agent::Codex);
  ASSERT_EQ(codex.size(), 2U);
  EXPECT_EQ(codex[1]->model, "c");
}

TEST(WeekView, Sections) {
  lumivore_core::analysis::Week w;
  w.start = std::chrono::year{2026} / std::chrono::May / 4;
  for (int i = 0; i < 7; ++i) {
    w.days.push_back({0, 0, 0, 0, lumivore_core::analysis::add_days(w.start, i)});
  }
  // 119 active minutes reads as about 1 hour, 120 below as about 2.
  w.active_minutes = 119;
  WeekInputs in{&w, std::nullopt, false, w.start, nullptr};
  QVariantMap page = week_page(in);
  // Before prev_tokens is set, the token tile's sub is empty.
  EXPECT_EQ(str(page["tokens"].toMap(), "sub"), "");
  EXPECT_TRUE(str(page["tokens"].toMap(), "extra").endsWith("活跃约 1 小时"));
  // With every day at zero tokens, no bar has height, dimming or a value.
  for (const QVariant& bar : page["bars"].toList()) {
    EXPECT_EQ(bar.toMap()["height"].toDouble(), 0);
    EXPECT_FALSE(bar.toMap()["dim"].toBool());
    EXPECT_EQ(str(bar.toMap(), "value"), "");
  }
  w.active_minutes = 120;
  w.prev_tokens = 5;
  w.days[2].tokens = 50;
  w.days[4].tokens = 100;
  // Twelve projects go in and the page keeps ten.
  for (int i = 0; i < 12; ++i) w.projects.push_back({"p" + std::to_string(i), 1, 0, 0});
  w.agents.push_back({Agent::Codex, 10, 1});
  // Seven Codex rows of 1 token each fold to six shown and one hidden of 1 token.
  for (int i = 0; i < 7; ++i) w.models.push_back(row("m", 1, 1, Agent::Codex));
  // Selecting the third day makes its bar strong and dims the others.
  in.selected_day = lumivore_core::analysis::add_days(w.start, 2);
  page = week_page(in);
  EXPECT_TRUE(str(page["tokens"].toMap(), "extra").endsWith("活跃约 2 小时"));
  EXPECT_EQ(str(page["tokens"].toMap(), "sub"), "前一周 5");
  const QVariantList bars = page["bars"].toList();
  EXPECT_TRUE(bars[2].toMap()["strong"].toBool());
  EXPECT_TRUE(bars[0].toMap()["dim"].toBool());
  // 50 tokens against the week's top of 100 gives a height of 50.
  EXPECT_DOUBLE_EQ(bars[2].toMap()["height"].toDouble(), 50);
  EXPECT_EQ(page["projects"].toList().size(), 10);
  EXPECT_EQ(str(page["agents"].toList()[0].toMap(), "more"), "其余 1 个组合 · 1");
  // A selected day outside the week lights no bar.
  in.selected_day = lumivore_core::analysis::add_days(w.start, 9);
  for (const QVariant& bar : week_page(in)["bars"].toList()) EXPECT_FALSE(bar.toMap()["dim"].toBool());
  // Busy only drives the band.
  in.busy = true;
  EXPECT_TRUE(week_page(in)["busy"].toBool());
}

}  // namespace
}  // namespace lumivore::journal
