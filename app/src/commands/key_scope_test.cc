// Keys in a scene of nested key scopes and a text field, driven by real key
// events through the window.
#include "commands/key_scope.h"

#include <gtest/gtest.h>

#include <QQuickView>

#include "commands/dispatch.h"
#include "commands/fake_handler.h"
#include "commands/menu_bar.h"
#include "testing/harness.h"
#include "testing/temp_env.h"

namespace lumivore::commands {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;
using K = ActionKind;

// Only the root scope sets globalKeys. The "detail" item sits in no inner scope, so its keys reach
// the workbench scope directly. The TextField "search" has ten characters of text.
constexpr const char* kScene = R"(
import QtQuick
import QtQuick.Controls
import Lumivore
KeyScope {
  objectName: "workbench"
  keyContext: KeyContext.Workbench
  globalKeys: true
  width: 400; height: 300
  focus: true
  KeyScope {
    objectName: "sidebar"; keyContext: KeyContext.Sidebar
    width: 100; height: 100
    Item { objectName: "sidebar-row"; width: 10; height: 10 }
  }
  KeyScope {
    objectName: "list"; keyContext: KeyContext.List
    y: 100; width: 200; height: 100
    TextField { objectName: "search"; width: 150; text: "alpha beta" }
    Item { objectName: "list-row"; y: 50; width: 10; height: 10 }
  }
  KeyScope {
    objectName: "dialog"; keyContext: KeyContext.AiSetup
    y: 200; width: 200; height: 100
    Item { objectName: "dialog-button"; width: 10; height: 10 }
  }
  Item { objectName: "detail"; x: 300; width: 10; height: 10 }
}
)";

class KeyScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene is written to a temporary directory and loaded from that file, at the same size as
    // the root item.
    write_file(dir_ / "Scene.qml", kScene);
    auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir_ / "Scene.qml").string())), {},
                                   QSize(400, 300));
    ASSERT_TRUE(view) << view.error().to_string();
    view_ = std::move(*view);
    // Activating the window lets the key events that press() sends reach the focused item.
    view_->requestActivate();
    // Each FakeHandler takes only the listed actions and appends "scope:Action" to log_. The
    // workbench handler omits ShowDashboard and Quit, so those can reach only the application
    // handler.
    set_handler("workbench", {K::FocusNextPane, K::FocusPrevPane, K::ClearSearch, K::ToggleHideSession,
                              K::ExportHtml, K::Find});
    set_handler("sidebar", {K::SelectPrev, K::SelectNext});
    set_handler("list", {K::SelectPrev, K::SelectNext, K::Confirm});
    set_handler("dialog", {K::CancelDialog});
    app_ = std::make_unique<FakeHandler>("app", std::set<K>{K::ShowDashboard, K::ShowJournal, K::ShowAsk,
                                                           K::ShowSessions, K::Quit}, log_);
    set_application_handler(app_.get());
  }
  // Resets the application handler so that no later test sees app_ after the fixture destroys it.
  void TearDown() override { set_application_handler(nullptr); }

  void set_handler(const char* scope, std::set<K> takes) {
    handlers_.push_back(std::make_unique<FakeHandler>(scope, std::move(takes), log_));
    QQuickItem* item = testing::find_item(view_->rootObject(), QString::fromLatin1(scope));
    ASSERT_NE(item, nullptr) << scope;
    // Sets the handler through the QML property, the same path a scene binding uses.
    item->setProperty("handler", QVariant::fromValue<QObject*>(handlers_.back().get()));
  }

  // Focuses `item`, presses the key, and returns what was taken.
  std::vector<std::string> press(const char* item, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // The log is cleared before each press, so the result holds only what this one key caused.
    log_.clear();
    QQuickItem* target = testing::find_item(view_->rootObject(), QString::fromLatin1(item));
    EXPECT_NE(target, nullptr) << item;
    if (target == nullptr) return {};
    target->forceActiveFocus();
    // A press is meaningful only if the target really holds active focus, so this is checked
    // before the key is sent.
    EXPECT_TRUE(target->hasActiveFocus()) << item;
    testing::key(*view_, key, modifiers);
    return log_;
  }

  TempDir dir_;
  std::unique_ptr<QQuickView> view_;
  std::vector<std::string> log_;
  // These are declared after log_, which they hold by reference, so they are destroyed before it.
  // The scopes hold them in a QPointer, which becomes null when they go.
  std::vector<std::unique_ptr<FakeHandler>> handlers_;
  std::unique_ptr<FakeHandler> app_;
};

using Log = std::vector<std::string>;

TEST_F(KeyScene, FocusContextsAndKeystrokes) {
  struct Case {
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Log expected;
  };
  // Escape from list-row or search goes unbound in List, reaches the workbench scope and is taken
  // by the workbench handler. Ctrl+4 from the dialog finds no AiSetup binding, then the root's
  // global binding, and only the application handler takes ShowSessions. Return in the sidebar and
  // a bare Backspace are unbound, so nothing is logged.
  const std::vector<Case> cases{
      {"dialog-button", Qt::Key_Escape, {}, {"dialog:CancelDialog"}},
      {"list-row", Qt::Key_Escape, {}, {"workbench:ClearSearch"}},
      {"search", Qt::Key_Escape, {}, {"workbench:ClearSearch"}},
      {"sidebar-row", Qt::Key_Return, {}, {}},
      {"sidebar-row", Qt::Key_Down, {}, {"sidebar:SelectNext"}},
      {"list-row", Qt::Key_Down, {}, {"list:SelectNext"}},
      {"list-row", Qt::Key_Return, {}, {"list:Confirm"}},
      {"detail", Qt::Key_Tab, {}, {"workbench:FocusNextPane"}},
      {"sidebar-row", Qt::Key_Backtab, Qt::ShiftModifier, {"workbench:FocusPrevPane"}},
      {"detail", Qt::Key_1, Qt::ControlModifier, {"app:ShowDashboard"}},
      {"sidebar-row", Qt::Key_2, Qt::ControlModifier, {"app:ShowJournal"}},
      {"list-row", Qt::Key_3, Qt::ControlModifier, {"app:ShowAsk"}},
      {"dialog-button", Qt::Key_4, Qt::ControlModifier, {"app:ShowSessions"}},
      {"detail", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, {"workbench:ExportHtml"}},
      {"detail", Qt::Key_Backspace, Qt::ControlModifier, {"workbench:ToggleHideSession"}},
      {"detail", Qt::Key_Backspace, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(press(c.focus, c.key, c.modifiers), c.expected)
        << c.focus << " " << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
  }
}

TEST_F(KeyScene, TextFieldKeepsItsEditingKeys) {
  QQuickItem* search = testing::find_item(view_->rootObject(), QStringLiteral("search"));
  ASSERT_NE(search, nullptr);
  search->forceActiveFocus();
  // A cursor position of 10 is the end of "alpha beta".
  search->setProperty("cursorPosition", 10);
  // The field itself consumes Ctrl+Backspace, deleting the word before the cursor so that "alpha "
  // remains. No scope sees the key, so the log stays empty.
  EXPECT_EQ(press("search", Qt::Key_Backspace, Qt::ControlModifier), Log{});
  EXPECT_EQ(search->property("text").toString(), QStringLiteral("alpha "));
  // Outside the field the same keystroke is the global binding.
  EXPECT_EQ(press("list-row", Qt::Key_Backspace, Qt::ControlModifier), Log{"workbench:ToggleHideSession"});
}

TEST_F(KeyScene, DispatchWalksOutwardsThenToTheApplication) {
  QQuickItem* row = testing::find_item(view_->rootObject(), QStringLiteral("list-row"));
  ASSERT_NE(row, nullptr);
  row->forceActiveFocus();
  log_.clear();
  // Find is taken by the workbench handler, because the list handler, which is nearer to the
  // focus, does not take it. No handler takes Zoom, so dispatch reports false. A null window still
  // reaches the application handler.
  EXPECT_TRUE(dispatch(view_.get(), Action::unit(K::Find)));
  EXPECT_TRUE(dispatch(view_.get(), Action::unit(K::Quit)));
  EXPECT_FALSE(dispatch(view_.get(), Action::unit(K::Zoom)));
  EXPECT_TRUE(dispatch(nullptr, Action::unit(K::Quit)));
  EXPECT_EQ(log_, (Log{"workbench:Find", "app:Quit", "app:Quit"}));
}

TEST_F(KeyScene, MenuBarItemsDispatchOrEditTheFocusedInput) {
  MenuBarModel menu_bar;
  QQuickItem* search = testing::find_item(view_->rootObject(), QStringLiteral("search"));
  ASSERT_NE(search, nullptr);
  search->forceActiveFocus();
  log_.clear();
  // "编辑": 全选 is item 6, 查找 item 8; "文件": 导出为网页… item 1.
  menu_bar.trigger(view_.get(), 2, 6);
  EXPECT_EQ(search->property("selectedText").toString(), QStringLiteral("alpha beta"));
  // Edit commands go to the input and are not logged, so the log ends up holding only Find and
  // ExportHtml.
  menu_bar.trigger(view_.get(), 2, 8);
  menu_bar.trigger(view_.get(), 1, 1);
  // A menu index past the last of the six menus is dropped by trigger's bounds check. The
  // separator carries neither an edit command nor an action, so it runs nothing.
  menu_bar.trigger(view_.get(), 9, 0);
  menu_bar.trigger(view_.get(), 1, 2);  // a separator
  EXPECT_EQ(log_, (Log{"workbench:Find", "workbench:ExportHtml"}));
}

// The window is never shown and nothing has focus, so dispatch starts at the outer scope. Its
// handler takes Find even though the inner handler would take it as well.
TEST(Dispatch, WithoutFocusStartsAtTheOutermostScope) {
  std::vector<std::string> log;
  FakeHandler app("app", {K::Quit}, log);
  set_application_handler(&app);
  QQuickWindow window;
  KeyScope outer(window.contentItem());
  KeyScope inner(&outer);
  FakeHandler outer_handler("outer", {K::Find}, log);
  FakeHandler inner_handler("inner", {K::Find}, log);
  outer.set_handler(&outer_handler);
  inner.set_handler(&inner_handler);
  EXPECT_EQ(dispatch_origin(&window), &outer);
  EXPECT_TRUE(dispatch(&window, Action::unit(K::Find)));
  // A handler that is no ActionHandler handles nothing.
  QObject plain;
  // A plain QObject is no ActionHandler, so the outer scope handles nothing. The application
  // handler takes only Quit, so Find goes unhandled.
  outer.set_handler(&plain);
  EXPECT_FALSE(dispatch(&window, Action::unit(K::Find)));
  EXPECT_EQ(log, (Log{"outer:Find"}));
  // The application handler is reset before the local FakeHandler goes out of scope.
  set_application_handler(nullptr);
}

TEST(Dispatch, FocusOutsideEveryScopeStartsAtTheOutermostScope) {
  std::vector<std::string> log;
  QQuickWindow window;
  // The holder item places a plain item between the content item and the scope, so the outer scope
  // is not a direct child of the content item.
  QQuickItem holder(window.contentItem());
  KeyScope outer(&holder);
  FakeHandler outer_handler("outer", {K::ToggleStar}, log);
  outer.set_handler(&outer_handler);
  // What held the focus is gone and it fell back to an item beside the
  // scopes, as a window's content item does.
  QQuickItem beside(window.contentItem());
  // The window is shown before focus is forced, and the assertion that follows checks that
  // "beside" really became the active focus item.
  window.show();
  beside.forceActiveFocus();
  ASSERT_EQ(window.activeFocusItem(), &beside);
  EXPECT_EQ(dispatch_origin(&window), &outer);
  EXPECT_TRUE(dispatch(&window, Action::unit(K::ToggleStar)));
  EXPECT_EQ(log, (Log{"outer:ToggleStar"}));
}

}  // namespace
}  // namespace lumivore::commands
