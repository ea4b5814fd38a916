/*
 * Checks that add_status_action appends items in call order, keeps each item's text and enabled
 * flag, and sets a key accelerator only when one is passed.
 */
#include "tray/status_actions.h"

#include <gtest/gtest.h>

namespace lumivore::shell {
namespace {

TEST(StatusActions, TextEnabledFlagAndAcceleratorInMenuOrder) {
  QMenu menu;
  QAction* open = add_status_action(menu, "打开主窗口", true, QKeySequence("Ctrl+O"));
  QAction* busy = add_status_action(menu, "正在扫描…", false);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0], open);
  EXPECT_EQ(open->text(), "打开主窗口");
  EXPECT_TRUE(open->isEnabled());
  EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_FALSE(busy->isEnabled());
  EXPECT_TRUE(busy->shortcut().isEmpty());
}

}  // namespace
}  // namespace lumivore::shell
