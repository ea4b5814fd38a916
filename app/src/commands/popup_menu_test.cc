/*
 * Tests the context menu path end to end against a real window. A fake handler, attached through a
 * key scope, logs each action kind it receives, and a scripted runner stands in for the blocking
 * menu: it records the item texts and returns the item to choose. The cases cover deferral to a
 * later turn, tag numbering with disabled items, ampersand escaping, empty and dismissed menus,
 * and a window destroyed while the menu is open or before it opens.
 */
#include "commands/popup_menu.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include "commands/dispatch.h"
#include "commands/fake_handler.h"
#include "commands/key_scope.h"
#include "jobs/pending.h"

namespace lumivore::commands {
namespace {

using K = ActionKind;
using Log = std::vector<std::string>;

// Picks the item whose text starts with `title`, or none.
MenuRunner choose(QString title, std::vector<QString>* shown = nullptr) {
  // Every item is scanned so that shown gets the full list; with several matches the last one
  // wins, and an empty title returns null, just as a dismissed menu does.
  return [title, shown](QMenu& menu, QPoint) -> QAction* {
    QAction* picked = nullptr;
    for (QAction* item : menu.actions()) {
      if (shown) shown->push_back(item->isSeparator() ? QStringLiteral("-") : item->text());
      if (!item->isSeparator() && !title.isEmpty() && item->text().startsWith(title)) picked = item;
    }
    return picked;
  };
}

class PopupMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QQuickWindow>();
    scope_ = new KeyScope(window_->contentItem());
    // The handler takes only these three kinds and logs them as view:<kind>, which is the form the
    // expected logs below use.
    handler_ = std::make_unique<FakeHandler>("view", std::set<K>{K::ToggleStar, K::CopyResume, K::SessionCommand}, log_);
    scope_->set_handler(handler_.get());
  }

  void run_turns() {
    // Several passes of the event loop give the posted job its turn before the assertions run.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  std::vector<PopupMenuEntry> a_separator_b() {
    std::vector<PopupMenuEntry> entries;
    // A is disabled and the separator takes no tag, so B's tag is 1.
    entries.push_back(PopupMenuEntry::action(QStringLiteral("A"), std::nullopt, Action::unit(K::ToggleStar)).disabled());
    entries.push_back(PopupMenuEntry::separator());
    entries.push_back(PopupMenuEntry::action(QStringLiteral("B"), "shift-cmd-c", Action::unit(K::CopyResume)));
    return entries;
  }

  std::unique_ptr<QQuickWindow> window_;
  KeyScope* scope_ = nullptr;
  Log log_;
  std::unique_ptr<FakeHandler> handler_;
};

TEST_F(PopupMenus, ChoosingBDispatchesBNotTheDisabledA) {
  std::vector<QString> shown;
  show_context_menu(a_separator_b(), window_.get(), QPointF(5, 5), choose(QStringLiteral("B"), &shown));
  // Nothing is logged yet because the menu waits for a later turn.
  EXPECT_EQ(log_, Log{}) << "shown on a later turn, not inside the call";
  run_turns();
  EXPECT_EQ(log_, Log{"view:CopyResume"});
  // The key column follows a tab after the title.
  EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("-"),
                                         QStringLiteral("B\tCtrl+Shift+C")}));
}

TEST_F(PopupMenus, DisabledEntriesKeepTheirNumber) {
  const std::unique_ptr<QMenu> menu = build_popup_menu(a_separator_b());
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_FALSE(items[0]->isEnabled());
  // items[1] is the separator; the disabled A gives no choice.
  EXPECT_FALSE(chosen_index(items[0]));
  EXPECT_EQ(chosen_index(items[2]), 1);
  EXPECT_FALSE(chosen_index(nullptr));
}

TEST_F(PopupMenus, DataActionsReachTheView) {
  std::vector<PopupMenuEntry> entries;
  entries.push_back(PopupMenuEntry::action(QStringLiteral("收藏 & 标记"), "cmd-d",
                                           Action::session({"k1", SessionCommandKind::Star})));
  std::vector<QString> shown;
  show_context_menu(std::move(entries), window_.get(), QPointF(0, 0), choose(QString::fromUtf8("收藏"), &shown));
  run_turns();
  EXPECT_EQ(log_, Log{"view:SessionCommand"});
  // The ampersand is doubled so that it shows literally rather than marking a mnemonic.
  EXPECT_EQ(shown, std::vector<QString>{QString::fromUtf8("收藏 && 标记\tCtrl+D")});
}

TEST_F(PopupMenus, NothingDispatchedWithoutAChoice) {
  std::vector<std::vector<PopupMenuEntry>> lists;
  lists.emplace_back();
  lists.emplace_back();
  lists.back().push_back(PopupMenuEntry::separator());
  lists.back().push_back(PopupMenuEntry::separator());
  // An empty list and a separators-only list leave the runner nothing to pick.
  for (auto& entries : lists) show_context_menu(std::move(entries), window_.get(), QPointF(), choose(QStringLiteral("B")));
  // Dismissed.
  show_context_menu(a_separator_b(), window_.get(), QPointF(), choose(QString()));
  run_turns();
  EXPECT_EQ(log_, Log{});
}

TEST_F(PopupMenus, AWindowClosedMeanwhileDropsTheChoice) {
  // Closed while the menu is open.
  show_context_menu(a_separator_b(), window_.get(), QPointF(), [this](QMenu& menu, QPoint) {
    QAction* b = menu.actions().back();
    // Deleting the window inside the runner nulls the job's QPointer, so the returned B is never
    // dispatched.
    window_.reset();
    return b;
  });
  run_turns();
  EXPECT_EQ(log_, Log{});
  // Closed before the menu's turn.
  window_ = std::make_unique<QQuickWindow>();
  bool ran = false;
  show_context_menu(a_separator_b(), window_.get(), QPointF(), [&ran](QMenu&, QPoint) {
    ran = true;
    return nullptr;
  });
  // Here the window is deleted before any turn runs, so the job returns before building the menu
  // and the runner never runs.
  window_.reset();
  run_turns();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace lumivore::commands
