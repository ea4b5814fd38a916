/*
 * Checks the menu bar built from a set of flags in three ways: a text rendering of every menu
 * compared with one expected transcript, the effect of each flag on check marks and session
 * titles, and the list model that hands the menus to the UI. The rendering helper turns menus into
 * one line per item, so a single string comparison covers menu order, separators, titles, check
 * state and shown keys. The model test also pins that its change signal fires only when the flags
 * really differ.
 */
#include "commands/menu_bar.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QSignalSpy>

#include <sstream>

namespace lumivore::commands {
namespace {

// One line per item: title, "[x]" when checked, "[ ]" when it could carry
// a check, the shown key after "|".
std::string golden(const std::vector<Menu>& menus) {
  std::ostringstream out;
  for (const Menu& menu : menus) {
    out << "# " << menu.title.toStdString() << "\n";
    for (const MenuItem& item : menu.items) {
      // A separator prints only its marker line and skips the title and key handling below.
      if (item.separator) {
        out << "---\n";
        continue;
      }
      // A checked item prints [x] whether or not it is marked checkable; an item that is neither
      // checked nor checkable prints nothing after its title.
      out << item.title.toStdString() << (item.checked ? " [x]" : item.checkable ? " [ ]" : "");
      // Items with no key end at their title, as the zoom item in the last menu does.
      if (!item.shortcut.isEmpty()) out << " | " << item.shortcut.toStdString();
      out << "\n";
    }
  }
  return out.str();
}

TEST(MenuBar, MenusAfterTheLinuxRemovals) {
  // The desktop decides the redo key (Ctrl+Shift+Z or Ctrl+Y).
  const std::string redo = QKeySequence(QKeySequence::Redo).toString(QKeySequence::NativeText).toStdString();
  // With default flags nothing is checked, so the three checkable items of the fourth menu print [
  // ], and the session menu shows its plain star and hide titles.
  EXPECT_EQ(golden(build_menu_bar({})),
            "# Lumivore\n"
            "关于 Lumivore\n"
            "---\n"
            "设置… | Ctrl+,\n"
            "---\n"
            "隐藏 Lumivore | Ctrl+H\n"
            "---\n"
            "退出 Lumivore | Ctrl+Q\n"
            "# 文件\n"
            "导出为 Markdown… | Ctrl+E\n"
            "导出为网页… | Ctrl+Shift+E\n"
            "---\n"
            "在文件管理器中显示 | Ctrl+R\n"
            "# 编辑\n"
            "撤销 | Ctrl+Z\n"
            "重做 | " + redo + "\n"
            "---\n"
            "剪切 | Ctrl+X\n"
            "复制 | Ctrl+C\n"
            "粘贴 | Ctrl+V\n"
            "全选 | Ctrl+A\n"
            "---\n"
            "查找 | Ctrl+F\n"
            "# 显示\n"
            "行情看板 | Ctrl+1\n"
            "每日回顾 | Ctrl+2\n"
            "问历史 | Ctrl+3\n"
            "全部会话 | Ctrl+4\n"
            "---\n"
            "上一天 | Ctrl+[\n"
            "下一天 | Ctrl+]\n"
            "---\n"
            "对话 | Ctrl+Alt+1\n"
            "上下文 | Ctrl+Alt+2\n"
            "---\n"
            "只看我的消息 [ ] | Ctrl+Shift+U\n"
            "显示系统消息 [ ] | Ctrl+Shift+S\n"
            "显示已隐藏 [ ] | Ctrl+Shift+H\n"
            "# 会话\n"
            "收藏 | Ctrl+D\n"
            "添加备注… | Ctrl+Shift+N\n"
            "---\n"
            "复制恢复命令 | Ctrl+Shift+C\n"
            "AI 回顾 | Ctrl+Shift+A\n"
            "---\n"
            "隐藏会话 | Ctrl+Backspace\n"
            "# 窗口\n"
            "最小化 | Ctrl+M\n"
            "缩放\n"
            "---\n"
            "打开 Lumivore\n");
}

TEST(MenuBar, FlagsSetChecksAndTitles) {
  struct Case {
    MenuBarFlags flags;
    std::vector<std::string> checked;
    std::string star_title;
    std::string hide_title;
  };
  // Each case lists the checked titles in menu order; the starred and hidden flags check nothing
  // and only retitle the first and last session items.
  const std::vector<Case> cases{
      {{}, {}, "收藏", "隐藏会话"},
      {{.mine_only = true}, {"只看我的消息"}, "收藏", "隐藏会话"},
      {{.system_messages = true, .show_hidden = true}, {"显示系统消息", "显示已隐藏"}, "收藏", "隐藏会话"},
      {{.starred = true, .hidden = true}, {}, "取消收藏", "取消隐藏"},
  };
  for (const Case& c : cases) {
    const std::vector<Menu> menus = build_menu_bar(c.flags);
    std::vector<std::string> checked;
    for (const Menu& menu : menus) {
      for (const MenuItem& item : menu.items) {
        if (item.checked) checked.push_back(item.title.toStdString());
      }
    }
    EXPECT_EQ(checked, c.checked);
    // The fifth menu is the session menu: its first item's title follows the starred flag, and its
    // last item's title follows the hidden flag while its action kind stays the same.
    const Menu& session = menus[4];
    EXPECT_EQ(session.items.front().title.toStdString(), c.star_title);
    EXPECT_EQ(session.items.back().title.toStdString(), c.hide_title);
    EXPECT_EQ(session.items.back().action, ActionKind::ToggleHideSession);
  }
}

TEST(MenuBar, ModelNotifiesOnlyWhenAFlagChanges) {
  MenuBarModel model;
  QSignalSpy spy(&model, &MenuBarModel::menusChanged);
  // A new model starts from the default flags.
  EXPECT_EQ(model.model(), build_menu_bar({}));
  // Setting equal flags emits nothing, and setting the same starred flags twice emits once, so the
  // count ends at 1.
  model.set_flags({});
  EXPECT_EQ(spy.count(), 0);
  model.set_flags({.starred = true});
  model.set_flags({.starred = true});
  EXPECT_EQ(spy.count(), 1);
  // The UI reads the menus as variant maps, each with an items list of maps keyed by names such as
  // title and checkable.
  const QVariantList menus = model.menus();
  ASSERT_EQ(menus.size(), 6);
  const QVariantList session = menus[4].toMap()[QStringLiteral("items")].toList();
  EXPECT_EQ(session[0].toMap()[QStringLiteral("title")].toString(), QString::fromUtf8("取消收藏"));
  const QVariantList show = menus[3].toMap()[QStringLiteral("items")].toList();
  // In the fourth menu the last item can carry a check and the first cannot.
  EXPECT_TRUE(show.back().toMap()[QStringLiteral("checkable")].toBool());
  EXPECT_FALSE(show.front().toMap()[QStringLiteral("checkable")].toBool());
}

}  // namespace
}  // namespace lumivore::commands
