/*
 * Tests the report card's pure parts: how `card_look` ranks running, stored, failed and empty
 * inputs, the texts it builds, the row menu entries with their commands, the day-number round trip
 * and report ids. The last test checks that a report command cannot be built from JSON.
 */
#include "journal/report_card.h"

#include <nlohmann/json.hpp>

#include "commands/action.h"
#include "journal/journal_zone_test.h"

namespace lumivore::journal {
namespace {

using lumivore_core::analysis::Analysis;

class ReportCardTest : public ZoneTest {};

TEST_F(ReportCardTest, StatesInTheirOrder) {
  // The row's basis is 18:00, and its token counts of 1800 and 200 add up to the 2000 in the meta
  // text.
  const Analysis row{"day:2026-05-11", local_ms(ymd(2026, 5, 11), 18, 0), "claude-test-1", 1800, 200,
                     local_ms(ymd(2026, 5, 11), 18, 0), "# 日报"};
  const std::int64_t later = local_ms(ymd(2026, 5, 11), 18, 30);
  struct Case {
    const char* name;
    CardInputs in;
    CardState state;
    std::string action;
    bool body;
    bool stale;
  };
  // "running over a row" shows a body but is not stale, because the running branch returns before
  // staleness is checked. "failed over a row" stays Done with no failure state.
  const Case cases[] = {
      {"running without a row", {true, std::nullopt, nullptr, "claude-test-1", "日报", {}}, CardState::Running, "", false, false},
      {"running over a row", {true, "超时", &row, "m", "日报", later}, CardState::Running, "", true, false},
      {"done and stale", {false, std::nullopt, &row, "m", "日报", later}, CardState::Done, "重新生成", true, true},
      {"done at its basis", {false, std::nullopt, &row, "m", "日报", row.basis}, CardState::Done, "重新生成", true, false},
      {"failed over a row", {false, "超时", &row, "m", "日报", {}}, CardState::Done, "重新生成", true, false},
      {"failed", {false, "超时", nullptr, "m", "日报", {}}, CardState::Failed, "重试", false, false},
      {"none", {false, std::nullopt, nullptr, "m", "周报", {}}, CardState::None, "", false, false},
  };
  for (const Case& c : cases) {
    const CardLook look = card_look(c.in);
    EXPECT_EQ(look.state, c.state) << c.name;
    EXPECT_EQ(look.action, c.action) << c.name;
    EXPECT_EQ(look.body, c.body) << c.name;
    EXPECT_EQ(look.stale, c.stale) << c.name;
  }
  EXPECT_EQ(card_look(cases[0].in).running_text, "claude-test-1 正在写日报，约 20 秒…");
  CardInputs week = cases[6].in;
  week.running = true;
  EXPECT_EQ(card_look(week).running_text, "m 正在写周报…");
  EXPECT_EQ(card_look(cases[2].in).meta, "claude-test-1 · 5月11日 18:00 生成 · 用了 2000 token");
  EXPECT_EQ(card_look(cases[5].in).failure, "生成失败：超时");
}

TEST_F(ReportCardTest, RowMenus) {
  const std::int32_t day = day_number(ymd(2026, 5, 11));
  const auto none = report_menu(commands::ReportKind::Day, day, false);
  ASSERT_EQ(none.size(), 1U);
  EXPECT_EQ(none[0].title(), QStringLiteral("生成日报"));
  EXPECT_EQ(none[0].entry_action(), commands::Action::report({commands::ReportKind::Day, day, false}));
  const auto stored = report_menu(commands::ReportKind::Week, day, true);
  ASSERT_EQ(stored.size(), 2U);
  EXPECT_EQ(stored[0].title(), QStringLiteral("重新生成周报"));
  EXPECT_EQ(stored[1].title(), QStringLiteral("复制周报"));
  EXPECT_EQ(stored[1].entry_action(), commands::Action::report({commands::ReportKind::Week, day, true}));
  EXPECT_EQ(from_day_number(day), ymd(2026, 5, 11));
  EXPECT_EQ(report_id(commands::ReportKind::Day, day), "day:2026-05-11");
}

// Building from an empty JSON object must fail with this exact message.
TEST_F(ReportCardTest, TheCommandCannotComeFromJson) {
  auto built = commands::build_action("lumivore::ReportCommand", nlohmann::json::object());
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().to_string(), "lumivore::ReportCommand cannot be built from JSON");
}

}  // namespace
}  // namespace lumivore::journal
