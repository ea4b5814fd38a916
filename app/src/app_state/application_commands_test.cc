/*
 * Checks each application action's desktop effects and pending page, using a logging host. That
 * host opens windows through a real `MainWindowSlot` with offscreen windows. Each test builds a
 * `Fixture` and calls `handle_action`, then runs a few event-loop turns so the posted openings
 * happen before the log is read. The tests also cover how the window is raised or reopened, a
 * failed open and quitting through `dispatch`.
 */
#include "app_state/application_commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSignalSpy>

#include "app_state/main_window_slot.h"
#include "commands/dispatch.h"

namespace lumivore::app_state {
namespace {

using commands::Action;
using commands::ActionKind;
using Log = std::vector<std::string>;

// The desktop effects, as a log; opening goes through a real slot whose
// windows are offscreen.
class FakeHost : public ApplicationHost {
 public:
  // The factory either fails when `fail_open` is set or makes a new window. The `windows` vector
  // owns that window, and the slot keeps only a pointer to it.
  FakeHost()
      : slot([this]() -> lumivore_core::Result<QQuickWindow*> {
          if (fail_open) return lumivore_core::fail(lumivore_core::Error("no display").context("open window"));
          windows.push_back(std::make_unique<QQuickWindow>());
          log.push_back("opened");
          return windows.back().get();
        }) {}

  void quit() override { log.push_back("quit"); }
  void hide_application() override { log.push_back("hide"); }
  void show_about() override { log.push_back("about"); }
  // "opened" is logged by the factory. "raised" is logged only when a window already existed, so
  // the log tells a fresh open from a raise.
  void open_main_window() override {
    const bool had_window = slot.window() != nullptr;
    slot.open_main_window();
    if (had_window) log.push_back("raised");
  }

  Log log;
  bool fail_open = false;
  std::vector<std::unique_ptr<QQuickWindow>> windows;
  MainWindowSlot slot;
};

// Three turns are enough for the calls posted by `handle_action` to run.
void run_turns() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Declaration order matters: `commands` holds references to `requests` and `host`, so those two
// are built first and destroyed last.
struct Fixture {
  NavigationRequests requests;
  FakeHost host;
  ApplicationCommands commands{requests, host};

  // Clears the log before each run, so the result holds only this action's effects.
  Log run(ActionKind kind) {
    host.log.clear();
    EXPECT_TRUE(commands.handle_action(Action::unit(kind))) << commands::action_name(kind);
    run_turns();
    return host.log;
  }
};

TEST(ApplicationCommands, TheElevenHandlers) {
  struct Case {
    ActionKind action;
    Log effects;  // with no window open
    PendingPage page;
  };
  const std::vector<Case> cases{
      {ActionKind::Quit, {"quit"}, PendingPage::None},
      {ActionKind::HideApp, {"hide"}, PendingPage::None},
      {ActionKind::HideOthers, {}, PendingPage::None},
      {ActionKind::About, {"about"}, PendingPage::None},
      {ActionKind::CheckForUpdates, {}, PendingPage::None},
      {ActionKind::OpenMainWindow, {"opened"}, PendingPage::None},
      {ActionKind::OpenSettings, {"opened"}, PendingPage::Settings},
      {ActionKind::ShowDashboard, {"opened"}, PendingPage::Dashboard},
      {ActionKind::ShowJournal, {"opened"}, PendingPage::Journal},
      {ActionKind::ShowAsk, {"opened"}, PendingPage::Ask},
      {ActionKind::ShowSessions, {"opened"}, PendingPage::Sessions},
  };
  // A fresh `Fixture` for every case, so no window or pending page carries over from the previous
  // case.
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.run(c.action), c.effects) << commands::action_name(c.action);
    EXPECT_EQ(f.requests.pending_page(), c.page) << commands::action_name(c.action);
  }
  // Actions outside the eleven must return false.
  Fixture f;
  EXPECT_FALSE(f.commands.handle_action(Action::unit(ActionKind::Find)));
  EXPECT_FALSE(f.commands.handle_action(Action::open_session("k")));
}

TEST(ApplicationCommands, OpeningIsQueuedAfterThePageIsSet) {
  Fixture f;
  PendingPage seen = PendingPage::None;
  // Records the pending page at the moment the slot changes, which shows the page was set before
  // the window opened.
  f.host.slot.connect(&f.host.slot, &MainWindowSlot::changed, [&] { seen = f.requests.pending_page(); });
  EXPECT_TRUE(f.commands.handle_action(Action::unit(ActionKind::ShowJournal)));
  // The log is still empty straight after `handle_action`, because the opening only happens on a
  // later turn.
  EXPECT_EQ(f.host.log, Log{}) << "not inside the dispatch";
  run_turns();
  EXPECT_EQ(f.host.log, Log{"opened"});
  EXPECT_EQ(seen, PendingPage::Journal);
}

TEST(ApplicationCommands, ASecondOpenRaisesTheSameWindowAndKeepsItsPage) {
  Fixture f;
  f.run(ActionKind::ShowDashboard);
  // `take_page` clears the page, so the following plain open must leave it as None.
  ASSERT_EQ(f.requests.take_page(), PendingPage::Dashboard);
  QQuickWindow* first = f.host.slot.window();
  EXPECT_EQ(f.run(ActionKind::OpenMainWindow), Log{"raised"});
  EXPECT_EQ(f.host.slot.window(), first);
  EXPECT_EQ(f.requests.pending_page(), PendingPage::None);
  EXPECT_EQ(f.host.windows.size(), 1u);
}

TEST(ApplicationCommands, NewerPageWinsAndSessionStaysIndependent) {
  Fixture f;
  QSignalSpy spy(&f.requests, &NavigationRequests::changed);
  f.requests.request_session("k1");
  f.commands.handle_action(Action::unit(ActionKind::ShowAsk));
  f.commands.handle_action(Action::unit(ActionKind::ShowSessions));
  run_turns();
  // Three notifications: one from `request_session`, then one each for the Ask and Sessions page
  // requests.
  EXPECT_EQ(spy.count(), 3);
  EXPECT_EQ(f.requests.take_page(), PendingPage::Sessions);
  EXPECT_EQ(f.requests.take_session(), "k1");
  EXPECT_EQ(f.requests.take_page(), std::nullopt);
  // Two takes that found a value add 2, so 3 + 2 = 5.
  EXPECT_EQ(spy.count(), 5) << "each take notifies once, an empty one not at all";
  // The second queued open raised the window the first one made, so only one window exists.
  EXPECT_EQ(f.host.windows.size(), 1u);
}

TEST(ApplicationCommands, OnlyTheMainWindowsCloseEmptiesTheSlot) {
  Fixture f;
  f.run(ActionKind::OpenMainWindow);
  // A different window closing must not empty the main window slot.
  QQuickWindow about;
  about.show();
  about.close();
  EXPECT_NE(f.host.slot.window(), nullptr);
  f.host.slot.window()->close();
  EXPECT_EQ(f.host.slot.window(), nullptr);
  EXPECT_EQ(f.run(ActionKind::ShowJournal), Log{"opened"});
  EXPECT_EQ(f.requests.pending_page(), PendingPage::Journal);
  EXPECT_EQ(f.host.windows.size(), 2u);
}

// When the open fails, nothing is logged and the slot stays empty, while the Journal page stays
// pending for the next try.
TEST(ApplicationCommands, AFailedOpenKeepsThePagePending) {
  Fixture f;
  f.host.fail_open = true;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(f.run(ActionKind::ShowJournal), Log{});
  // The stderr line carries the error's outermost context, not "no display".
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[window] open window\n");
  EXPECT_EQ(f.host.slot.window(), nullptr);
  EXPECT_EQ(f.requests.pending_page(), PendingPage::Journal);
  f.host.fail_open = false;
  EXPECT_EQ(f.run(ActionKind::OpenMainWindow), Log{"opened"});
}

TEST(MainWindow, FixedSettings) {
  QQuickWindow window;
  configure_main_window(window, QSize(1600, 1000));
  EXPECT_EQ(window.title(), QStringLiteral("Lumivore"));
  EXPECT_EQ(window.minimumSize(), QSize(960, 600));
  EXPECT_EQ(window.size(), QSize(1600, 1000));
}

TEST(ApplicationCommands, QuitWithNoWindowRunsThroughDispatch) {
  Fixture f;
  // The handler is registered for the dispatch with no window and unregistered straight after, so
  // no later test sees it.
  commands::set_application_handler(&f.commands);
  EXPECT_TRUE(commands::dispatch(nullptr, Action::unit(ActionKind::Quit)));
  commands::set_application_handler(nullptr);
  EXPECT_EQ(f.host.log, Log{"quit"});
}

}  // namespace
}  // namespace lumivore::app_state
