/*
 * Checks the header and body that list_pane_state chooses: when typing turns into a search, the
 * search summary and no-hit texts, the hidden-sessions button, the first-scan body, and the title
 * for each scope.
 */
#include "workbench/list_pane_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivore::workbench {
namespace {

using namespace std::chrono_literals;

// A group with the given number of match positions and nothing else, enough for the summary's
// counts.
HitGroup hit(std::size_t positions) {
  HitGroup group;
  for (std::size_t i = 0; i < positions; ++i) group.positions.push_back(static_cast<std::int64_t>(i));
  return group;
}

// A loaded list of the given size with its first scan done, the usual state outside the first
// scan.
ListPaneInput loaded(std::size_t sessions) {
  ListPaneInput input;
  input.list_loaded = true;
  input.session_count = sessions;
  input.first_scan_done = true;
  return input;
}

// One character keeps the session list, with its count "1,234" and the hidden button. Two
// characters start a search whose summary reads 3 groups, 2+5+1 = 8 matches, and 12.6 ms rounded
// to 13.
TEST(ListPane, OneCharacterShowsTheListAndTwoTheSearch) {
  const std::vector<HitGroup> hits = {hit(2), hit(5), hit(1)};
  ListPaneInput input = loaded(1234);
  input.hidden_count = 3;
  input.hits = hits;
  input.search_elapsed = 12600us;
  input.search_text = "e";
  ListPaneState one = list_pane_state(input);
  EXPECT_FALSE(one.searching);
  EXPECT_EQ(one.body, ListBody::Sessions);
  EXPECT_EQ(one.subtitle, "1,234");
  EXPECT_TRUE(one.hidden_button);
  EXPECT_EQ(one.hidden_label, "显示已隐藏 3");
  EXPECT_EQ(one.scope_text, "");

  input.search_text = "er";
  ListPaneState two = list_pane_state(input);
  EXPECT_TRUE(two.searching);
  EXPECT_EQ(two.body, ListBody::Hits);
  EXPECT_EQ(two.subtitle, "3 个会话 · 8 处 · 13 ms");
  // While searching, the hidden button is not offered, even though three sessions are hidden.
  EXPECT_FALSE(two.hidden_button);
  EXPECT_EQ(two.scope_text, "全部 agent 与项目");

  // With no hits and no time range there is only the plain suggestion and no offer to widen.
  input.hits = {};
  ListPaneState none = list_pane_state(input);
  EXPECT_EQ(none.body, ListBody::NoHits);
  EXPECT_EQ(none.no_hit_title, "没有找到「er」");
  EXPECT_EQ(none.no_hit_description, "换个词试试");
  EXPECT_FALSE(none.widen);
}

// The limit counts characters: one Chinese character is three bytes in UTF-8 yet still too short
// to start a search.
TEST(ListPane, TwoCharactersCountAsCharactersNotBytes) {
  ListPaneInput input = loaded(1);
  input.search_text = "中";  // three bytes
  EXPECT_FALSE(list_pane_state(input).searching);
  input.search_text = "中文";
  EXPECT_TRUE(list_pane_state(input).searching);
}

// Either time range leads to the offer to widen to all time when nothing is found.
TEST(ListPane, TheWidenButtonComesOnlyWithATimeRange) {
  for (std::int64_t days : {30, 7}) {
    ListPaneInput input = loaded(1);
    input.search_text = "zz";
    input.range_days = days;
    const ListPaneState state = list_pane_state(input);
    EXPECT_TRUE(state.widen);
    EXPECT_EQ(state.no_hit_description, "换个词试试，或把时间范围放宽到「全部时间」");
  }
}

// With zero hidden sessions the button is absent, until hidden sessions are being shown. Then it
// stays so they can be folded away.
TEST(ListPane, TheHiddenButtonShowsWhileHiddenSessionsAreShownEvenAtZero) {
  ListPaneInput input = loaded(4);
  EXPECT_FALSE(list_pane_state(input).hidden_button);
  input.show_hidden = true;
  const ListPaneState state = list_pane_state(input);
  EXPECT_TRUE(state.hidden_button);
  EXPECT_EQ(state.hidden_label, "收起已隐藏");
}

// A default input has no sessions and an unfinished scan, so it gets the first-scan body and no
// count. Once loaded, zero sessions is an ordinary empty list, and sessions found before the scan
// ends are listed.
TEST(ListPane, TheFirstScanStateOnlyBeforeTheFirstScanEnds) {
  ListPaneInput input;
  EXPECT_EQ(list_pane_state(input).body, ListBody::FirstScan);
  EXPECT_EQ(list_pane_state(input).subtitle, "");  // not loaded: no count
  input = loaded(0);
  EXPECT_EQ(list_pane_state(input).body, ListBody::Sessions);
  EXPECT_EQ(list_pane_state(input).subtitle, "0");
  input.first_scan_done = false;
  input.session_count = 2;
  EXPECT_EQ(list_pane_state(input).body, ListBody::Sessions);
}

TEST(ListPane, TheTitleNamesTheScopeAndClosesTheDetailOnlyInAll) {
  struct Case {
    ListScope scope;
    std::string title;
    std::string scope_text;
  };
  // The project title comes from the path's last part, ignoring the trailing slash:
  // "/home/u/work/lumi/" gives "lumi".
  const Case cases[] = {
      {ListScope::all(), "全部会话", "全部 agent 与项目"},
      {ListScope::starred(), "收藏", "全部 agent 与项目"},
      {ListScope::of_agent(lumivore_core::model::Agent::Codex), "Codex", "仅 Codex"},
      {ListScope::of_project("/home/u/work/lumi/"), "lumi", "仅项目 lumi"},
  };
  for (const Case& c : cases) {
    ListPaneInput input = loaded(1);
    input.scope = c.scope;
    input.search_text = "ab";
    input.session_open = true;
    const ListPaneState state = list_pane_state(input);
    EXPECT_EQ(state.title, c.title);
    EXPECT_EQ(state.scope_text, c.scope_text);
    // Clicking the title closes the detail only in the all scope, and never without an open
    // session.
    EXPECT_EQ(state.title_closes_detail, c.scope.kind == ListScope::Kind::All) << c.title;
    input.session_open = false;
    EXPECT_FALSE(list_pane_state(input).title_closes_detail);
  }
}

}  // namespace
}  // namespace lumivore::workbench
