/*
 * Drives a shown window through zoom twice, then minimise and close, and checks each resulting
 * state. It then checks that other kinds are declined and that window actions still report handled
 * after the window is deleted.
 */
#include "commands/window_commands.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumivore::commands {
namespace {

TEST(WindowCommands, MinimiseZoomAndClose) {
  auto window = std::make_unique<QQuickWindow>();
  window->show();
  WindowCommands commands(window.get());
  EXPECT_TRUE(commands.handle_action(Action::unit(ActionKind::Zoom)));
  EXPECT_TRUE(window->windowStates() & Qt::WindowMaximized);
  EXPECT_TRUE(commands.handle_action(Action::unit(ActionKind::Zoom)));
  EXPECT_FALSE(window->windowStates() & Qt::WindowMaximized);
  EXPECT_TRUE(commands.handle_action(Action::unit(ActionKind::Minimize)));
  EXPECT_TRUE(window->windowStates() & Qt::WindowMinimized);
  EXPECT_TRUE(commands.handle_action(Action::unit(ActionKind::CloseWindow)));
  EXPECT_FALSE(window->isVisible());
  // Find is not a window action, so it is declined.
  EXPECT_FALSE(commands.handle_action(Action::unit(ActionKind::Find)));
  window.reset();
  // The watched pointer is null now; the call changes nothing but still returns true.
  EXPECT_TRUE(commands.handle_action(Action::unit(ActionKind::CloseWindow)));
}

}  // namespace
}  // namespace lumivore::commands
