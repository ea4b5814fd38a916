/*
 * Tests the Workbench against a fixture index through a Bench. The Bench holds the jobs the
 * workbench hands to the store, so a test can take them, run them in any order it picks, or settle
 * them all. The cases check that an answer of each kind (list, counts, open, search) applies only
 * while it is the latest, and that a store notice without a new generation does nothing. They also
 * cover the start state, pending navigation requests, focus cycling, copies, the key contexts,
 * session commands and row menus. A last case binds the model in a QML engine and fails on any Qt
 * message.
 */
#include "workbench/workbench.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "testing/index_fixture.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::testing::at;
using shell::WorkbenchPage;
using testing::Bench;

class WorkbenchTest : public lumivore_core::testing::IndexFixture {
 protected:
  // analyses.db sits beside the fixture index, the same place create uses for the application.
  static std::filesystem::path analyses() { return index_path().parent_path() / "analyses.db"; }
  // Counts the fixture's sessions straight from the database, as the reference for list_count. The
  // equality checks below hold only while the fixture has no more than 5000 sessions, the limit
  // set here.
  static std::size_t listed(bool include_hidden) {
    lumivore_core::index::SessionFilter filter;
    filter.include_hidden = include_hidden;
    filter.limit = 5000;
    return db().sessions(filter).value().size();
  }
};

// The start page is the dashboard, so only the counts job is queued and the list stays stale.
// Running that one job fills all_count, while list_loaded stays false because no list was asked
// for.
TEST_F(WorkbenchTest, TheStartLoadsTheCountsAndPutsTheListOff) {
  Bench b(index_path(), analyses());
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Dashboard);
  auto jobs = b.take();
  EXPECT_EQ(jobs.size(), 1u);  // the counts; the list waits for its page
  EXPECT_TRUE(b.wb->list_stale());
  b.run(std::move(jobs));
  EXPECT_EQ(b.wb->all_count(), db().session_count(std::nullopt).value());
  EXPECT_FALSE(b.wb->list_loaded());
}

// Showing the list queues one list job, and toggling show-hidden queues a second. The newer job
// runs first and redraws once. The older answer then arrives and is dropped: the redraw count
// stays at 1 and the count still matches the with-hidden listing.
TEST_F(WorkbenchTest, OfReversedListAnswersOnlyTheNewerShows) {
  Bench b(index_path(), analyses());
  b.settle();
  b.wb->navigatePage(0);  // the list, stale until now
  b.wb->toggleShowHidden();
  auto jobs = b.take();
  ASSERT_EQ(jobs.size(), 2u);
  QSignalSpy redraw(b.wb.get(), &Workbench::redraw);
  b.run({jobs[1]});
  EXPECT_EQ(redraw.count(), 1);
  EXPECT_EQ(static_cast<std::size_t>(b.wb->list_count()), listed(true));
  b.run({jobs[0]});
  EXPECT_EQ(redraw.count(), 1);
  EXPECT_EQ(static_cast<std::size_t>(b.wb->list_count()), listed(true));
  // Without a hidden session in the fixture the two listings would match, and the check above
  // could not tell the answers apart.
  EXPECT_NE(listed(true), listed(false));
}

// The list job runs before the counts job. all_count still reads 0 here because all_count_ is
// empty and the getter returns value_or(0); the real count shows only once the counts job runs.
TEST_F(WorkbenchTest, CountsAndListAnswerIndependentlyAndTheCountWaitsForTheList) {
  Bench b(index_path(), analyses());
  b.wb->navigatePage(0);
  auto jobs = b.take();
  ASSERT_EQ(jobs.size(), 2u);  // counts, list
  b.run({jobs[1]});
  EXPECT_TRUE(b.wb->list_loaded());
  EXPECT_EQ(b.wb->all_count(), 0);
  b.run({jobs[0]});
  EXPECT_EQ(b.wb->all_count(), db().session_count(std::nullopt).value());
  EXPECT_EQ(static_cast<std::size_t>(b.wb->list_count()), listed(false));
}

// The store's changed signal fires with the index generation unchanged. No job is queued and
// nothing is redrawn.
TEST_F(WorkbenchTest, ANotifyWithoutANewGenerationDoesNothing) {
  Bench b(index_path(), analyses());
  b.settle();
  QSignalSpy redraw(b.wb.get(), &Workbench::redraw);
  Q_EMIT b.store->changed();
  EXPECT_TRUE(b.take().empty());
  EXPECT_EQ(redraw.count(), 0);
}

// On the dashboard an index change queues only the counts job and leaves the list stale. Moving to
// the Sessions page then queues the list job and clears list_stale.
TEST_F(WorkbenchTest, AChangeOnTheDashboardSendsCountsAndTheReturnTheList) {
  Bench b(index_path(), analyses());
  b.settle();
  b.index_changed();
  EXPECT_EQ(b.take().size(), 1u);
  b.wb->navigatePage(static_cast<int>(WorkbenchPage::Sessions));
  EXPECT_EQ(b.take().size(), 1u);
  EXPECT_FALSE(b.wb->list_stale());
}

// The three refresh jobs for claude:p are taken before codex:q opens and are run after it. The
// stale reload must not bring back the older session's detail.
TEST_F(WorkbenchTest, ARefreshAfterAnotherOpenIsDropped) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  b.index_changed();  // counts, list, the open session again
  auto refresh = b.take();
  ASSERT_EQ(refresh.size(), 3u);
  b.wb->openSession("codex:q");
  auto open = b.take();
  b.run(open);
  b.run(refresh);
  ASSERT_NE(b.wb->detail(), nullptr);
  EXPECT_EQ(b.wb->detail()->key(), "codex:q");
}

// Three jobs: the list, because opening moved the page to Sessions, then one per open. The second
// open runs before the first, and codex:q still holds both the detail and the selection.
TEST_F(WorkbenchTest, AnOpenAppliesOnlyWhileItIsTheLatest) {
  Bench b(index_path(), analyses());
  b.settle();
  b.wb->openSession("claude:p");
  b.wb->openSession("codex:q");
  auto jobs = b.take();
  ASSERT_EQ(jobs.size(), 3u);  // the list (the page changed) and two opens
  b.run({jobs[2]});
  b.run({jobs[1]});
  ASSERT_NE(b.wb->detail(), nullptr);
  EXPECT_EQ(b.wb->detail()->key(), "codex:q");
  EXPECT_EQ(b.wb->selected_key(), "codex:q");
  // A key that is no session opens nothing and the page still shows.
  b.wb->openSession("nobody:x");
  b.settle();
  // The unknown key leaves no detail, yet the Sessions page the open moved to stays.
  EXPECT_EQ(b.wb->detail(), nullptr);
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Sessions);
}

// Each case builds a fresh Bench so no earlier search carries over. A search job is queued, and
// searching turns true, only for the entries marked true in the table. For example "ab" asks,
// while "a" and two spaces do not.
TEST_F(WorkbenchTest, TheSearchAsksFromTwoCharacters) {
  struct Case {
    const char* typed;
    bool asks;
  };
  const Case cases[] = {{"a", false}, {"ab", true}, {"\xE4\xB8\xAD", false}, {"\xE4\xB8\xAD\xE6\x96\x87", true},
                        {"  ", false}};
  for (const Case& c : cases) {
    Bench b(index_path(), analyses());
    b.settle();
    b.wb->setSearchInput(QString::fromUtf8(c.typed));
    EXPECT_EQ(b.take().size(), c.asks ? 1u : 0u) << c.typed;
    EXPECT_EQ(b.wb->searching(), c.asks) << c.typed;
  }
}

// Picks the claude:p hit group and needs at least two match positions so that wrapping can be
// seen. openHit reveals the first position. With 3 positions, the loop steps from 0 to 2, one more
// nextHit wraps to 0, and prevHit from 0 wraps back to 2.
TEST_F(WorkbenchTest, AHitOpensAtItsFirstMatchAndTheCounterWraps) {
  Bench b(index_path(), analyses());
  b.wb->setSearchInput("parser");
  b.settle();
  const auto& groups = b.wb->hits()->groups();
  std::size_t row = 0;
  while (row < groups.size() && groups[row].session.key != "claude:p") ++row;
  ASSERT_LT(row, groups.size());
  const HitGroup group = groups[row];
  ASSERT_GE(group.positions.size(), 2u);
  b.wb->openHit(static_cast<int>(row));
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  EXPECT_EQ(b.wb->detail()->reveal_position(), group.positions.front());
  const std::optional<HitNav> nav = b.wb->hit_nav();
  ASSERT_TRUE(nav);
  EXPECT_EQ(b.wb->hit_counter_text().toStdString(), hit_counter(*nav));
  // Forward from the last match comes round to the first, and back again.
  for (std::size_t i = nav->current; i + 1 < nav->positions.size(); ++i) b.wb->nextHit();
  b.wb->nextHit();
  EXPECT_EQ(b.wb->hit_nav()->current, 0u);
  EXPECT_EQ(b.wb->detail()->reveal_position(), nav->positions.front());
  b.wb->prevHit();
  EXPECT_EQ(b.wb->hit_nav()->current, nav->positions.size() - 1);
}

// The open session is on the context tab (1) with its context loaded. Opening a hit in that same
// session rebuilds the detail: it is back on tab 0 with no context loaded.
TEST_F(WorkbenchTest, AHitInTheOpenSessionBuildsItAfresh) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  b.wb->loadContext(true);
  b.settle();
  ASSERT_EQ(b.wb->detail()->tab(), 1);
  b.wb->setSearchInput("parser");
  b.settle();
  const auto& groups = b.wb->hits()->groups();
  for (std::size_t row = 0; row < groups.size(); ++row) {
    if (groups[row].session.key == "claude:p") b.wb->openHit(static_cast<int>(row));
  }
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  EXPECT_EQ(b.wb->detail()->tab(), 0);
  EXPECT_FALSE(b.wb->detail()->context_loaded());
}

// The context event at at(1) opens the session on tab 1 and selects call 0, the call nearest that
// moment. A call's context is input plus cache writes plus cache reads. On a tie, largest picks
// index 1 because of the >= comparison.
TEST_F(WorkbenchTest, AnOpenContextEventSelectsItsCallWhenTheContextArrives) {
  Bench b(index_path(), analyses());
  b.settle();
  b.wb->navigation().on_open_context({"claude:p", at(1)});
  b.settle();
  SessionDetail* detail = b.wb->detail();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->tab(), 1);
  ASSERT_EQ(detail->calls().size(), 2u);
  EXPECT_EQ(detail->selected_call(), 0);  // the call nearest the moment
  const auto context = [](const shell::CallContext& c) { return c.input + c.cache_writes + c.cache_reads; };
  const int largest = context(detail->calls()[1]) >= context(detail->calls()[0]) ? 1 : 0;
  // From the other call, the journal's event picks the largest context.
  b.wb->navigation().on_open_context({"claude:p", detail->calls()[1 - largest].time_ms});
  b.settle();
  ASSERT_EQ(b.wb->detail()->selected_call(), 1 - largest);
  b.wb->navigation().on_journal_open_context({"claude:p"});
  b.settle();
  EXPECT_EQ(b.wb->detail()->selected_call(), largest);
}

// Each case first scopes the list to an agent. The table gives, for each pending page value, the
// page and scope the workbench must show. It also checks that a pending session becomes the
// selection, and that the page request is used up afterward.
TEST_F(WorkbenchTest, PendingRequestsArePagesAndSessions) {
  struct Case {
    int pending;
    std::optional<std::string> session;
    WorkbenchPage page;
    ListScope::Kind scope;
  };
  const Case cases[] = {
      {3, std::nullopt, WorkbenchPage::Sessions, ListScope::Kind::All},
      {7, std::nullopt, WorkbenchPage::Settings, ListScope::Kind::Agent},
      {1, "codex:q", WorkbenchPage::Sessions, ListScope::Kind::Agent},
  };
  for (const Case& c : cases) {
    Bench b(index_path(), analyses());
    b.wb->navigateScope(2, 1, {});  // Codex
    b.settle();
    b.requests.request_page(static_cast<app_state::PendingPage>(c.pending));
    if (c.session) b.requests.request_session(*c.session);
    b.settle();
    EXPECT_EQ(b.wb->page_value(), c.page) << c.pending;
    EXPECT_EQ(b.wb->scope().kind, c.scope) << c.pending;
    EXPECT_EQ(b.wb->selected_key().toStdString(), c.session.value_or("")) << c.pending;
    EXPECT_FALSE(b.requests.take_page()) << c.pending;
  }
}

// "ab" queues counts, list and search (3 jobs). "a" is below the two-character rule, so it queues
// counts and list (2 jobs). With no search the start stays on the dashboard with the counts job
// alone.
TEST_F(WorkbenchTest, TheStartFollowsTheSearchVariableAndTheSettings) {
  struct Case {
    std::optional<std::string> search;
    WorkbenchPage page;
    std::size_t jobs;  // counts, then the list and the search
  };
  const Case cases[] = {{"ab", WorkbenchPage::Sessions, 3}, {"a", WorkbenchPage::Sessions, 2},
                        {std::nullopt, WorkbenchPage::Dashboard, 1}};
  for (const Case& c : cases) {
    StartState start;
    start.search = c.search;
    Bench b(index_path(), analyses(), start);
    EXPECT_EQ(b.wb->page_value(), c.page);
    EXPECT_EQ(b.wb->search_input().toStdString(), c.search.value_or(""));
    EXPECT_EQ(b.take().size(), c.jobs);
    EXPECT_FALSE(b.wb->guide_open());
  }
  // Settings marked not onboarded open the guide at start. Finishing onboarding closes it and
  // leaves the dashboard showing.
  lumivore_core::settings::Settings settings;
  settings.onboarded = false;
  Bench fresh(index_path(), analyses(), {}, write_all, settings);
  EXPECT_TRUE(fresh.wb->guide_open());
  fresh.wb->navigation().on_onboarding_done({});
  EXPECT_FALSE(fresh.wb->guide_open());
  EXPECT_EQ(fresh.wb->page_value(), WorkbenchPage::Dashboard);
}

// On the dashboard only the sidebar is shown, so stepping forward stays on it. With a session
// open, forward from the detail wraps to the sidebar and back from the sidebar wraps to the
// detail. From no focus, a step back lands on the detail. While the set-up dialog is open, a step
// leaves the focus where it is.
TEST_F(WorkbenchTest, FocusCyclesOverTheShownPanes) {
  Bench b(index_path(), analyses());
  b.settle();
  struct Step {
    int delta;
    Pane expected;
  };
  // The dashboard: the sidebar alone.
  b.wb->setFocusedPane(static_cast<int>(Pane::Sidebar));
  b.wb->focusPane(+1);
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Sidebar));
  b.wb->openSession("claude:p");
  b.settle();
  b.wb->setFocusedPane(static_cast<int>(Pane::Detail));
  b.wb->focusPane(+1);
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Sidebar));
  b.wb->focusPane(-1);
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Detail));
  b.wb->setFocusedPane(static_cast<int>(Pane::None));
  b.wb->focusPane(-1);
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Detail));
  b.wb->open_ai_setup(shell::ReviewPurpose{"claude:p"});
  b.wb->focusPane(+1);
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Detail));
}

// Each copy starts its own 1500 ms timer. The first timer to fire after the last copy clears the
// flag, even though the second copy came later. Both copies put the resume command on the
// clipboard.
TEST_F(WorkbenchTest, CopiesGoOffWithTheFirstTimerAfterTheLastCopy) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  b.wb->copyToClipboard();
  b.wb->copyToClipboard();
  ASSERT_EQ(b.timers.size(), 2u);
  EXPECT_EQ(b.timers[0].first, std::chrono::milliseconds(1500));
  EXPECT_TRUE(b.wb->copied());
  b.timers[0].second();  // 1.5 s after the first, 0.5 s after the second
  EXPECT_FALSE(b.wb->copied());
  ASSERT_EQ(b.copied_texts.size(), 2u);
  EXPECT_EQ(b.copied_texts[0], b.wb->resume_command().toStdString());
}

// No window is set here, yet the three window actions are still taken and return true. Quit
// returns false, so this handler does not take it.
TEST_F(WorkbenchTest, TheWindowActionsReachTheWindowCommands) {
  Bench b(index_path(), analyses());
  // Without a window they are still the workbench's, and do nothing.
  for (auto kind : {commands::ActionKind::Minimize, commands::ActionKind::Zoom, commands::ActionKind::CloseWindow}) {
    EXPECT_TRUE(b.wb->handle_action(commands::Action::unit(kind)));
  }
  EXPECT_FALSE(b.wb->handle_action(commands::Action::unit(commands::ActionKind::Quit)));
}

// The export command for codex:q emits nothing until settling delivers that session's details.
// Then exportRequested fires once, with html true.
TEST_F(WorkbenchTest, ASessionCommandOpensItsSessionFirst) {
  Bench b(index_path(), analyses());
  QSignalSpy exports(b.wb.get(), &Workbench::exportRequested);
  b.wb->navigatePage(static_cast<int>(WorkbenchPage::Sessions));  // the commands' page
  b.wb->handle_action(commands::Action::session({"codex:q", commands::SessionCommandKind::ExportHtml}));
  EXPECT_EQ(exports.count(), 0);
  b.settle();
  ASSERT_EQ(exports.count(), 1);
  EXPECT_TRUE(exports.at(0).at(0).toBool());
  // A newer open drops the command waiting for its session.
  b.wb->handle_action(commands::Action::session({"claude:p", commands::SessionCommandKind::ExportMarkdown}));
  b.wb->openSession("codex:q");
  b.settle();
  EXPECT_EQ(exports.count(), 1);
}

// Stepping the sidebar from the dashboard reaches the journal, then the ask page, then every
// session in the All scope. A step back returns to the ask page.
TEST_F(WorkbenchTest, TheSidebarKeysStepThroughItsRowsAndTheListKeysOpen) {
  Bench b(index_path(), analyses());
  b.settle();
  auto* sidebar = dynamic_cast<commands::ActionHandler*>(b.wb->sidebar_keys());
  auto* list = dynamic_cast<commands::ActionHandler*>(b.wb->list_keys());
  ASSERT_TRUE(sidebar && list);
  const auto next = commands::Action::unit(commands::ActionKind::SelectNext);
  const auto prev = commands::Action::unit(commands::ActionKind::SelectPrev);
  EXPECT_TRUE(sidebar->handle_action(next));
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Journal);
  sidebar->handle_action(next);
  sidebar->handle_action(next);  // from the ask page to every session
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Sessions);
  EXPECT_EQ(b.wb->scope().kind, ListScope::Kind::All);
  sidebar->handle_action(prev);
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Ask);
  // The list: no session open, the first; Confirm moves to the detail.
  b.wb->navigateScope(0, 0, {});
  b.settle();
  // With no session open, Confirm on the list is taken but the focus stays on the sidebar.
  // SelectNext opens the first row. Confirm then moves the focus to the detail, and Find is not
  // taken by the list.
  EXPECT_TRUE(list->handle_action(commands::Action::unit(commands::ActionKind::Confirm)));
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Sidebar));
  list->handle_action(next);
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  EXPECT_EQ(b.wb->selected_key().toStdString(), b.wb->sessions()->sessions().front().key);
  list->handle_action(commands::Action::unit(commands::ActionKind::Confirm));
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Detail));
  EXPECT_FALSE(list->handle_action(commands::Action::unit(commands::ActionKind::Find)));
}

// A right press on a session that is not open waits for its details. After settling, the menu is
// asked for at the pressed point and the list has the focus.
TEST_F(WorkbenchTest, ARightPressMenuWaitsForItsSession) {
  Bench b(index_path(), analyses());
  b.settle();
  QSignalSpy menus(b.wb.get(), &Workbench::rowMenuRequested);
  // What a session row's right press calls.
  b.wb->sessionRowRightPressed("claude:p", QPointF(3, 4));
  EXPECT_EQ(menus.count(), 0);
  b.settle();
  ASSERT_EQ(menus.count(), 1);
  EXPECT_EQ(menus.at(0).at(0).toPointF(), QPointF(3, 4));
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::List));
  // The open one's menu shows at once; one waiting is dropped by a newer open.
  b.wb->sessionRowRightPressed("claude:p", QPointF(5, 6));
  EXPECT_EQ(menus.count(), 2);
  b.wb->sessionRowRightPressed("codex:q", QPointF(1, 1));
  b.wb->openSession("claude:p");
  b.settle();
  EXPECT_EQ(menus.count(), 2);
}

TEST_F(WorkbenchTest, QmlBindsTheModelWithoutAWarning) {
  // The guard gathers Qt's messages during the test. The last check fails if QML logged any
  // warning while binding or after closeDetail.
  lumivore::testing::MessageGuard guard;
  Bench b(index_path(), analyses());
  b.wb->openSession("codex:q");
  b.settle();
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Lumivore
Item {
    required property Workbench workbench
    readonly property int page: workbench.page
    readonly property int count: workbench.listCount
    readonly property string title: workbench.detail ? workbench.detail.title : ""
    readonly property int rows: workbench.detail ? workbench.detail.transcript.rowCount() : -1
    readonly property int overdraw: workbench.detail ? workbench.detail.cacheBuffer : 0
}
)",
                    QUrl("qrc:/workbench-binding.qml"));
  std::unique_ptr<QObject> item(
      component.createWithInitialProperties({{"workbench", QVariant::fromValue(b.wb.get())}}));
  ASSERT_TRUE(item) << component.errorString().toStdString();
  EXPECT_EQ(item->property("page").toInt(), static_cast<int>(WorkbenchPage::Sessions));
  EXPECT_EQ(static_cast<std::size_t>(item->property("count").toInt()), listed(false));
  // The title, the row count and the cacheBuffer value of 1200 are what the fixture's codex:q
  // detail yields through the bindings.
  EXPECT_EQ(item->property("title").toString(), "Flaky test hunt");
  EXPECT_EQ(item->property("rows").toInt(), 3);
  EXPECT_EQ(item->property("overdraw").toInt(), 1200);
  // closeDetail clears the detail, so the title binding falls back to its empty-string branch.
  b.wb->closeDetail();
  EXPECT_EQ(item->property("title").toString(), "");
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::workbench
