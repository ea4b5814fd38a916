/*
 * Tests the session menus by comparing their titles in order, with "-" for a separator, and by
 * checking single entries by position for key text, disabled state and bound action. A main Claude
 * session keyed claude:abc is the base, altered per test in star and hide flags, kind and agent.
 * export_file_name is checked against a table: replaced characters, a title made only of them, an
 * empty title, a 61-character CJK title cut to 60, inner spaces kept, and a cut landing on a
 * space.
 */
#include "workbench/session_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivore::workbench {
namespace {

using commands::Action;
using commands::ActionKind;
using commands::PopupMenuEntry;
using commands::SessionCommand;
using commands::SessionCommandKind;
using lumivore_core::model::Agent;
using lumivore_core::model::SessionInfo;
using lumivore_core::model::SessionKind;

// Titles in order, "-" for a separator.
std::vector<std::string> titles(const std::vector<PopupMenuEntry>& menu) {
  std::vector<std::string> out;
  for (const auto& entry : menu) out.push_back(entry.is_separator() ? "-" : entry.title().toStdString());
  return out;
}

// A Claude session, so the copy entry has a resume command; PopAgent is swapped in where none is
// wanted.
SessionInfo session(SessionKind kind) {
  SessionInfo s;
  s.key = "claude:abc";
  s.kind = kind;
  s.agent = Agent::Claude;
  return s;
}

// Both flags set, so every toggling title shows its undoing form.
TEST(SessionMenus, StarredMainSessionOffersTheOppositeStates) {
  SessionInfo s = session(SessionKind::Main);
  s.starred = true;
  s.hidden = true;
  const auto menu = session_row_menu(s);
  const std::vector<std::string> expected = {"取消收藏",         "添加备注…",   "-",
                                             "复制恢复命令",     "AI 回顾",     "-",
                                             "导出为 Markdown…", "导出为网页…", "在文件管理器中显示",
                                             "-",                "取消隐藏"};
  EXPECT_EQ(titles(menu), expected);
  // Claude has a resume command, so the copy entry at index 3 stays enabled.
  EXPECT_FALSE(menu[3].is_disabled());
  EXPECT_EQ(menu[0].key_text(), "cmd-d");
  EXPECT_EQ(menu[10].key_text(), "cmd-backspace");
  EXPECT_EQ(menu[10].entry_action(), Action::session(SessionCommand{"claude:abc", SessionCommandKind::Hide}));
  EXPECT_EQ(menu[6].entry_action(),
            Action::session(SessionCommand{"claude:abc", SessionCommandKind::ExportMarkdown}));
}

// With is_auto set the title reads 取消隐藏; once hidden is assigned false it flips to 隐藏会话, while the
// star title stays 收藏.
TEST(SessionMenus, HiddenTitleFollowsTheAutomaticFlagWithoutTheUsers) {
  SessionInfo s = session(SessionKind::Main);
  s.is_auto = true;
  EXPECT_EQ(titles(session_row_menu(s)).back(), "取消隐藏");
  s.hidden = false;
  EXPECT_EQ(titles(session_row_menu(s)).back(), "隐藏会话");
  EXPECT_EQ(titles(session_row_menu(s)).front(), "收藏");
}

// Nine entries: a main session's eleven less the last separator and the hide entry.
TEST(SessionMenus, SubagentAndInternalSessionsHaveNoHideEntry) {
  for (SessionKind kind : {SessionKind::Subagent, SessionKind::Internal}) {
    const auto menu = session_row_menu(session(kind));
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(titles(menu).back(), "在文件管理器中显示");
  }
  const SessionInfo sub = session(SessionKind::Subagent);
  const std::vector<std::string> expected = {"导出为 Markdown…", "导出为网页…", "-", "在文件管理器中显示",
                                             "显示系统消息"};
  // The detail menu also drops its separator and hide entry for a sub-agent, leaving five.
  EXPECT_EQ(titles(detail_more_menu(&sub, false)), expected);
}

TEST(SessionMenus, CopyIsGreyedWithoutAResumeCommand) {
  SessionInfo s = session(SessionKind::Main);
  // PopAgent has no resume command, so the copy entry at index 3 is greyed.
  s.agent = Agent::PopAgent;
  EXPECT_TRUE(session_row_menu(s)[3].is_disabled());
}

TEST(SessionMenus, MoreMenuOfAMainSession) {
  SessionInfo s = session(SessionKind::Main);
  const auto menu = detail_more_menu(&s, true);
  const std::vector<std::string> expected = {"导出为 Markdown…",   "导出为网页…",  "-", "在文件管理器中显示",
                                             "隐藏系统消息", "-",            "隐藏会话"};
  EXPECT_EQ(titles(menu), expected);
  EXPECT_EQ(menu[0].entry_action(), Action::unit(ActionKind::ExportMarkdown));
  EXPECT_EQ(menu[4].entry_action(), Action::unit(ActionKind::ToggleSystemMessages));
  EXPECT_EQ(menu[6].entry_action(), Action::unit(ActionKind::ToggleHideSession));
  // A null session gives an empty menu.
  EXPECT_TRUE(detail_more_menu(nullptr, false).empty());
}

TEST(SessionMenus, MoreMenuOpensLeftOfAndBelowTheClick) {
  EXPECT_EQ(more_menu_point(QPointF(100, 50)), QPointF(92, 64));
}

TEST(SessionMenus, ExportFileNames) {
  std::string han61;
  // Each 中 is one character but three bytes, so this case checks that the limit counts characters,
  // not bytes.
  for (int i = 0; i < 61; ++i) han61 += "中";
  std::string han60;
  for (int i = 0; i < 60; ++i) han60 += "中";
  struct Case {
    std::string title;
    bool html;
    std::string name;
  };
  const Case cases[] = {
      {"a/b:c", false, "a b c.md"},
      {" /\\:*?\"<>|\n\r\t ", false, "session.md"},
      {"", true, "session.html"},
      {han61, false, han60 + ".md"},
      {"  fix  bug  ", true, "fix  bug.html"},
      // Cut before trimming: the 60th character is a space.
      {std::string(59, 'x') + " yz", false, std::string(59, 'x') + ".md"},
  };
  for (const Case& c : cases) EXPECT_EQ(export_file_name(c.title, c.html), c.name) << c.title;
}

}  // namespace
}  // namespace lumivore::workbench
