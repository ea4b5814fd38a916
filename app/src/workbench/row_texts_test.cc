/*
 * Checks the row text helpers against hand-built records. The cases cover title flattening and its
 * placeholder, the hidden pill across the user and automatic flags, number and sub-agent texts
 * that show only above zero, and a hit row's title, count and time.
 */
#include "workbench/row_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivore::workbench {
namespace {

using lumivore_core::model::SessionInfo;

// Sets a fixed key and only the fields the row texts read; every other field keeps SessionInfo's
// defaults.
SessionInfo session(std::string title, std::optional<bool> hidden = std::nullopt, bool is_auto = false) {
  SessionInfo s;
  s.key = "claude:a";
  s.title = std::move(title);
  s.hidden = hidden;
  s.is_auto = is_auto;
  return s;
}

TEST(RowTexts, TheTitleIsOneLineWithAPlaceholderWhenEmpty) {
  EXPECT_EQ(session_row_title(session("")), "(无标题)");
  EXPECT_EQ(session_row_title(session("a\nb")), "a b");
  // Markup passes through unchanged: the title helpers neither strip nor escape it.
  EXPECT_EQ(session_row_title(session("<b>x</b><img src=y>")), "<b>x</b><img src=y>");
  EXPECT_EQ(one_line("note\n\nend"), "note  end");
}

TEST(RowTexts, TheHiddenPillFollowsTheUserFlagBeforeTheAutomaticOne) {
  struct Case {
    std::optional<bool> hidden;
    bool is_auto;
    std::optional<std::string> pill;
  };
  // A set user flag wins over is_auto both ways: true hides without is_auto, and false keeps the
  // row shown with it. Only an unset flag lets is_auto decide.
  const Case cases[] = {
      {true, false, "已隐藏"},   {true, true, "已隐藏"},     {std::nullopt, true, "自动隐藏"},
      {false, true, std::nullopt}, {std::nullopt, false, std::nullopt}, {false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hidden_pill(session("t", c.hidden, c.is_auto)), c.pill)
        << c.hidden.value_or(false) << c.hidden.has_value() << c.is_auto;
  }
}

TEST(RowTexts, NumbersShowOnlyAboveZero) {
  EXPECT_EQ(tokens_text(0), "");
  EXPECT_EQ(tokens_text(-5), "");
  // The expected text shows that format_count adds no digit grouping at this size.
  EXPECT_EQ(tokens_text(1234), "1234");
  EXPECT_EQ(cost_text(0.0), "");
  EXPECT_EQ(cost_text(12.5), "$12.50");
  SessionInfo s = session("t");
  EXPECT_EQ(subagent_text(s), "");
  s.subagents = 2;
  EXPECT_EQ(subagent_text(s), "· 2 子代理");
}

TEST(RowTexts, HitRowsJoinTheParentTitleAndKeepAnEmptyTitleEmpty) {
  HitGroup group;
  group.session = session("");
  EXPECT_EQ(hit_row_title(group), "");
  group.parent_title = "Parent\nrun";
  // The parent's line feed becomes a space, and an empty child title still keeps the separator.
  EXPECT_EQ(hit_row_title(group), "Parent run › ");
  group.session.title = "child";
  EXPECT_EQ(hit_row_title(group), "Parent run › child");
}

TEST(RowTexts, TheHitPillNeedsTwoPositionsAndATitleOnlyHitShowsTheUpdateTime) {
  HitGroup group;
  group.session = session("t");
  group.session.updated_at = 500;
  group.head_ts = 100;
  EXPECT_EQ(hit_count_text(group), "");
  EXPECT_EQ(hit_time(group), 500);  // title only
  group.positions = {4};
  EXPECT_EQ(hit_count_text(group), "");
  EXPECT_EQ(hit_time(group), 100);
  // Duplicates are counted: three entries with two distinct values give "3 处".
  group.positions = {4, 9, 9};
  EXPECT_EQ(hit_count_text(group), "3 处");
  group.head_ts.reset();
  // With a position present, head_ts is returned as it is, so an unset one gives none rather than
  // falling back to updated_at.
  EXPECT_EQ(hit_time(group), std::nullopt);
}

}  // namespace
}  // namespace lumivore::workbench
