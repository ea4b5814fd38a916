/*
 * Tests chip fitting against its width arithmetic, a ten-child session at 1,000 px with an
 * untitled third child, and the text rows of a session with no children, project, branch or model.
 */
#include "workbench/detail_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivore::workbench {
namespace {

using lumivore_core::model::SessionInfo;

// Single capital letters from "A", each costing 7 + 44 + 6 = 57 as a chip.
std::vector<std::string> letters(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(1, static_cast<char>('A' + i)));
  return out;
}

TEST(DetailHeader, ChipsThatFitTheWindow) {
  struct Case {
    std::vector<std::string> labels;
    int width;
    std::size_t shown;
  };
  const Case cases[] = {
      {letters(3), 1000, 3},                            // 3 × 57 within 282
      {letters(10), 1000, 4},                           // the fifth makes 285
      {{std::string(200, 'x')}, 874, 1},                // capped at 150, plus 6
      {{std::string(200, 'x')}, 873, 0},
      {{"中文"}, 718 + 24 + 44 + 6, 1},                 // 12 per character beyond ASCII
      {{"中文"}, 718 + 24 + 44 + 5, 0},
      {{}, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fitting_child_chips(c.labels, c.width), c.shown) << c.width;
}

// Builds a session with n children titled "A", "B", and so on; with third_untitled set, the third
// child's title is empty.
LoadedSession with_children(int n, bool third_untitled) {
  LoadedSession loaded;
  loaded.session.key = "claude:main";
  loaded.session.subagents = n;
  for (int i = 0; i < n; ++i) {
    SessionInfo child;
    child.key = "claude:child" + std::to_string(i + 1);
    child.title = third_untitled && i == 2 ? "" : std::string(1, static_cast<char>('A' + i));
    loaded.children.push_back(child);
  }
  return loaded;
}

TEST(DetailHeader, TenChildrenAtAThousandPixels) {
  SessionDetail detail(with_children(10, true), false, false, -1);
  DetailHeaderModel header;
  header.set_detail(&detail);
  header.set_window_width(1000);
  const QVariantList chips = header.chips();
  // The untitled third child's label "#3" costs 14 + 44 + 6 = 64, so the running total goes 57,
  // 114, 178, 235, then 292 > 282 at the fifth chip, leaving 4 shown.
  ASSERT_EQ(chips.size(), 4);
  EXPECT_EQ(chips[2].toMap()["number"].toString(), "#3");
  EXPECT_EQ(chips[2].toMap()["tooltip"].toString(), "#3");
  EXPECT_EQ(chips[2].toMap()["title"].toString(), "");
  EXPECT_EQ(header.more_children(), "+6");
  EXPECT_EQ(header.children_label(), "子代理 10");
  EXPECT_EQ(header.token_label(), "token（含子代理）");

  std::vector<SubagentEntry> entries;
  for (const auto& child : detail.loaded().children) entries.push_back({child.key, child.title});
  const auto menu = hidden_children_menu(entries, 4);
  ASSERT_EQ(menu.size(), 6u);
  // Menu entries read "#n title", one-based.
  EXPECT_EQ(menu[0].title(), "#5 E");
  EXPECT_EQ(menu[0].entry_action(), commands::Action::open_session("claude:child5"));
  // The untitled third child's label is its number, so its entry repeats it: "#3 #3".
  EXPECT_EQ(hidden_children_menu(entries, 2)[0].title(), "#3 #3");
}

TEST(DetailHeader, RowsOfAPlainSession) {
  LoadedSession loaded;
  loaded.session.key = "claude:sub";
  loaded.session.title = "<b>x</b><img src=a.png>";
  loaded.session.parent_key = "claude:main";
  loaded.session.user_msgs = 1234;
  loaded.session.assistant_msgs = 5;
  loaded.usage.tokens = 0;
  SessionDetail detail(std::move(loaded), false, false, -1);
  DetailHeaderModel header;
  header.set_detail(&detail);
  header.set_window_width(1480);
  // The title passes through unchanged, markup characters and all.
  EXPECT_EQ(header.title(), "<b>x</b><img src=a.png>");
  EXPECT_EQ(header.parent_key(), "claude:main");
  EXPECT_EQ(header.project(), "");
  EXPECT_EQ(header.branch(), "");
  EXPECT_EQ(header.model(), "");
  EXPECT_EQ(header.token_label(), "token");
  // format_thousands groups 1234 as "1,234".
  EXPECT_EQ(header.counts(), "1,234 次提问 · 5 条回复");
  EXPECT_EQ(header.star_tooltip(), "收藏");
  // No children means no chips and no "+N".
  EXPECT_TRUE(header.chips().isEmpty());
  EXPECT_EQ(header.more_children(), "");
  // starred is read live from the detail, so the tooltip changes without another set_detail.
  detail.set_mark(true, "");
  EXPECT_EQ(header.star_tooltip(), "已收藏");
}

}  // namespace
}  // namespace lumivore::workbench
