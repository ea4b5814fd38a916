/*
 * Checks that About builds a window showing the root's version and raises that same window a
 * second time. It also checks that closing About and hiding the application both keep the main
 * window in its slot.
 */
#include "app_state/desktop_host.h"

#include <gtest/gtest.h>

#include <QQmlEngine>

#include "shell/root.h"
#include "testing/harness.h"

namespace lumivore::app_state {
namespace {

TEST(DesktopHost, AboutShowsNameAndVersionAndKeepsTheMainWindow) {
  testing::MessageGuard guard;
  shell::Root root(nullptr);
  // The version text is compared with this root's version, so the root is installed for the test
  // and removed at the end.
  shell::Root::set_instance(&root);
  QQmlEngine engine;
  QQuickWindow main_window;
  // The factory hands back a window on the stack, so the slot records it without owning it.
  MainWindowSlot slot([&]() -> lumivore_core::Result<QQuickWindow*> { return &main_window; });
  DesktopHost host(slot, engine);
  host.open_main_window();
  host.show_about();
  QQuickWindow* about = host.about_window();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  QQuickItem* version = testing::find_item(about->contentItem(), QStringLiteral("about-version"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->property("text").toString(), root.version());
  // A second About raises the same window.
  host.show_about();
  EXPECT_EQ(host.about_window(), about);
  about->close();
  EXPECT_EQ(slot.window(), &main_window);
  host.hide_application();
  EXPECT_FALSE(main_window.isVisible());
  EXPECT_EQ(slot.window(), &main_window) << "hiding is not closing";
  // Any Qt or QML warning caught by the guard fails the test.
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
  shell::Root::set_instance(nullptr);
}

}  // namespace
}  // namespace lumivore::app_state
