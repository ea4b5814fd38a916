// The workbench's display side: the list rows' roles, the list pane's and
// the sidebar's models, the menu bar's flags, the actions by state and the
// row clicks.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <string>

#include "views/composition.h"
#include "testing/index_fixture.h"
#include "workbench/workbench.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::workbench {
namespace {

using commands::Action;
using commands::ActionKind;
using shell::WorkbenchPage;
using testing::Bench;

// Every test builds its own Bench over the fixture's index, with an analyses.db beside it; the
// helpers read roles by their registered names, so the checks follow the model's roleNames()
// rather than fixed role numbers.
class WorkbenchViewsTest : public lumivore_core::testing::IndexFixture {
 protected:
  static std::filesystem::path analyses() { return index_path().parent_path() / "analyses.db"; }
  // The role number comes from roleNames().key(name); a name the model does not register yields 0,
  // which is Qt::DisplayRole, so a misspelt role reads the display text instead of failing.
  static QVariant role(const QAbstractItemModel& model, int row, const char* name) {
    return model.data(model.index(row, 0), model.roleNames().key(name));
  }
  // -1 stands for a key the model has no row for, so the callers' ASSERT_GE stops before any role
  // is read at an invalid row.
  static int row_of(const SessionListModel& model, const std::string& key) {
    const auto row = model.row_of(key);
    return row ? static_cast<int>(*row) : -1;
  }
  // The hidden toggle is applied before settle, so the list query that settle runs, and whose
  // answer it delivers, already covers the final state the test reads.
  static void open_sessions_page(Bench& b, bool show_hidden) {
    b.wb->navigatePage(static_cast<int>(WorkbenchPage::Sessions));
    if (show_hidden) b.wb->toggleShowHidden();
    b.settle();
  }
};

// The tester runs for the whole test, so every change to the model as answers arrive is checked
// for structural consistency and any violation aborts the test.
TEST_F(WorkbenchViewsTest, SessionRowsSayWhatTheRowShows) {
  Bench b(index_path(), analyses());
  SessionListModel& model = *b.wb->sessions();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Hidden sessions are shown here; otherwise codex:h, claude:auto and cursor:r would have no rows
  // to check.
  open_sessions_page(b, true);

  struct Case {
    std::string key;
    bool dimmed;
    std::string pill, note, project, subagents, tokens, cost;
  };
  // An empty string in a case means that role gives an empty string for that row, for example no
  // pill on a shown row and no cost where none is known.
  const Case cases[] = {
      // A note takes the place of the project and the sub-agent count.
      {"claude:p", false, "", "check later", "alpha", "· 2 子代理", "640 万", "$9.05"},
      {"codex:h", true, "已隐藏", "", "beta", "", "", ""},
      {"claude:auto", true, "自动隐藏", "", "alpha", "", "", ""},
      // Shown by the user although a script started it.
      {"claude:shown", false, "", "", "", "", "40.0 万", "$0.400"},
      // Tokens without a cost.
      {"cursor:r", true, "已隐藏", "", "alpha", "", "500", ""},
  };
  // The ASSERT ends the test on a missing key, so no role is ever read at row -1.
  for (const Case& c : cases) {
    const int row = row_of(model, c.key);
    ASSERT_GE(row, 0) << c.key;
    EXPECT_EQ(role(model, row, "dimmed").toBool(), c.dimmed) << c.key;
    EXPECT_EQ(role(model, row, "hiddenPill").toString().toStdString(), c.pill) << c.key;
    EXPECT_EQ(role(model, row, "note").toString().toStdString(), c.note) << c.key;
    EXPECT_EQ(role(model, row, "project").toString().toStdString(), c.project) << c.key;
    EXPECT_EQ(role(model, row, "subagents").toString().toStdString(), c.subagents) << c.key;
    EXPECT_EQ(role(model, row, "tokensText").toString().toStdString(), c.tokens) << c.key;
    EXPECT_EQ(role(model, row, "costText").toString().toStdString(), c.cost) << c.key;
  }
  // codex:q has no case above; for it only the shown title and the presence of some time text are
  // checked.
  EXPECT_EQ(role(model, row_of(model, "codex:q"), "shownTitle").toString(), "Flaky test hunt");
  EXPECT_FALSE(role(model, row_of(model, "codex:q"), "timeText").toString().isEmpty());
}

// Searching for "parser" on the sessions page fills the hit list instead of the session list, one
// row per group.
TEST_F(WorkbenchViewsTest, HitRowsSayWhatTheRowShows) {
  Bench b(index_path(), analyses());
  HitListModel& model = *b.wb->hits();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  open_sessions_page(b, true);
  b.wb->set_search("parser");
  b.settle();
  ASSERT_GT(model.rowCount(), 0);
  bool many = false;
  for (int row = 0; row < model.rowCount(); ++row) {
    const HitGroup& group = model.groups()[static_cast<std::size_t>(row)];
    const std::string count = role(model, row, "countText").toString().toStdString();
    // The count text appears only for groups with two or more positions: a group with one position
    // shows none, one with three shows some text.
    EXPECT_EQ(count.empty(), group.positions.size() < 2) << group.session.key;
    many = many || !count.empty();
    // A group with no positions matched only in its title.
    EXPECT_EQ(role(model, row, "titleOnly").toBool(), group.positions.empty());
    // A group whose session has a parent shows the parent's title, then " › ", then its own title.
    if (group.parent_title) {
      EXPECT_EQ(role(model, row, "shownTitle").toString().toStdString(),
                *group.parent_title + " › " + group.session.title);
    }
  }
  // At least one group had several positions, so the non-empty count branch was really exercised.
  EXPECT_TRUE(many);
  const ListPaneState& pane = b.wb->list_pane()->state();
  EXPECT_EQ(pane.body, ListBody::Hits);
  // While hits are shown the list pane offers no hidden-sessions button.
  EXPECT_FALSE(pane.hidden_button);
}

TEST_F(WorkbenchViewsTest, TheMenuBarFlagsChangeOncePerChange) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  // The spy starts after the page is open, so only the changes made below are counted.
  QSignalSpy flags(b.wb.get(), &Workbench::menuFlagsChanged);
  // Opening a session that is both starred and hidden changes two flags, yet the signal fires
  // once.
  b.wb->openSession("cursor:r");  // starred and hidden
  b.settle();
  ASSERT_EQ(flags.count(), 1);
  EXPECT_TRUE(b.wb->menu_flags().starred);
  EXPECT_TRUE(b.wb->menu_flags().hidden);
  b.wb->setFocusedPane(static_cast<int>(Pane::List));
  b.wb->openSession("cursor:r");
  b.settle();
  // Moving the focus and opening the same session again leaves the flags unchanged, so no second
  // signal.
  EXPECT_EQ(flags.count(), 1);
  // Off the sessions page only the two filters stay.
  b.wb->navigatePage(static_cast<int>(WorkbenchPage::Dashboard));
  // Leaving the page changes the flags at once, without a settle.
  EXPECT_EQ(flags.count(), 2);
  EXPECT_FALSE(b.wb->menu_flags().starred);
}

// While the guide is open a flag change is held back: mine_only stays false and no signal fires
// until drop_guide applies it with one signal.
TEST_F(WorkbenchViewsTest, TheMenuBarKeepsItsFlagsWhileTheGuideIsOpen) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  b.wb->open_guide();
  QSignalSpy flags(b.wb.get(), &Workbench::menuFlagsChanged);
  b.wb->toggleMineOnly();
  EXPECT_EQ(flags.count(), 0);
  EXPECT_FALSE(b.wb->menu_flags().mine_only);
  b.wb->drop_guide();
  EXPECT_EQ(flags.count(), 1);
  EXPECT_TRUE(b.wb->menu_flags().mine_only);
}

// A new index generation whose list comes back with the same rows updates the model in place: no
// reset and no scroll to the top.
TEST_F(WorkbenchViewsTest, TheSameListAnsweredAgainKeepsItsRows) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  const int rows = b.wb->sessions()->rowCount();
  ASSERT_GT(rows, 0);
  QSignalSpy resets(b.wb->sessions(), &SessionListModel::modelReset);
  QSignalSpy tops(b.wb.get(), &Workbench::listScrolledToTop);
  // index_changed bumps the shared generation, moves the clock on by 3 s and refreshes the store;
  // settle then runs whatever queries that sends.
  b.index_changed();
  b.settle();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(tops.count(), 0);
  EXPECT_EQ(b.wb->sessions()->rowCount(), rows);
  // Another scope, and the hidden ones shown, start over at the top, on
  // the delegates the list has.
  b.wb->navigateScope(1, 0, QString());
  // The scroll to the top waits for the new scope's answer, so nothing is emitted before settle.
  EXPECT_EQ(tops.count(), 0);
  b.settle();
  EXPECT_EQ(tops.count(), 1);
  b.wb->toggleShowHidden();
  b.settle();
  EXPECT_EQ(tops.count(), 2);
  // Both scope changes replaced the rows without a model reset.
  EXPECT_EQ(resets.count(), 0);
}

// moveSelection clamps to the list's ends and reopens the row it lands on, even when that row is
// already the open one.
TEST_F(WorkbenchViewsTest, TheArrowKeysOpenTheClampedRowEvenWhenItIsOpen) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  const int last = b.wb->sessions()->rowCount() - 1;
  ASSERT_GT(last, 0);
  QSignalSpy shown(b.wb.get(), &Workbench::listRowShown);
  struct Step {
    int delta;
    int row;
  };
  // Nothing selected counts as before the first row.
  const Step steps[] = {{-1, 0}, {-1, 0}, {+1, 1}, {-1, 0}};
  for (const Step& step : steps) {
    b.wb->moveSelection(step.delta);
    // Each move sends exactly one query job, the open of the row's session, whether or not the row
    // changed.
    ASSERT_EQ(b.take().size(), 1u) << "opened, also when it stays";
    ASSERT_EQ(shown.takeLast()[0].toInt(), step.row);
    // The selected key is the key of the session at the row the signal reported.
    EXPECT_EQ(b.wb->selected_key().toStdString(), b.wb->sessions()->sessions()[static_cast<std::size_t>(step.row)].key);
    b.settle();
  }
  // last moves of +1 walk from row 0 to the last row; the extra move after the loop clamps there
  // and still sends an open.
  for (int i = 0; i < last; ++i) {
    b.wb->moveSelection(+1);
    b.settle();
  }
  b.wb->moveSelection(+1);
  EXPECT_EQ(b.take().size(), 1u);
  EXPECT_EQ(shown.takeLast()[0].toInt(), last);
}

// handle_action returns whether the action was taken in the current state; false means the state
// was left untouched.
TEST_F(WorkbenchViewsTest, ActionsAreTakenOnlyInTheirState) {
  Bench b(index_path(), analyses());
  // The bench starts on the dashboard; settle lets its first queries answer.
  b.settle();
  QSignalSpy steps(b.wb.get(), &Workbench::journalStep);
  QSignalSpy finds(b.wb.get(), &Workbench::focusSearchInput);
  // On the dashboard: no clearing and no hidden toggle; Find switches.
  EXPECT_FALSE(b.wb->handle_action(Action::unit(ActionKind::ToggleShowHidden)));
  EXPECT_FALSE(b.wb->show_hidden());
  EXPECT_FALSE(b.wb->handle_action(Action::unit(ActionKind::ClearSearch)));
  EXPECT_FALSE(b.wb->handle_action(Action::unit(ActionKind::PrevDay)));
  // Find is taken on the dashboard: it switches to the sessions page and asks once for the search
  // input's focus.
  EXPECT_TRUE(b.wb->handle_action(Action::unit(ActionKind::Find)));
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Sessions);
  EXPECT_EQ(finds.count(), 1);
  b.settle();
  // On the sessions page without a session: the session's actions do nothing.
  EXPECT_FALSE(b.wb->handle_action(Action::unit(ActionKind::ToggleStar)));
  EXPECT_FALSE(b.wb->handle_action(Action::unit(ActionKind::ExportMarkdown)));
  EXPECT_FALSE(b.wb->handle_action(Action::unit(ActionKind::ShowContext)));
  EXPECT_TRUE(b.wb->handle_action(Action::unit(ActionKind::ToggleShowHidden)));
  EXPECT_TRUE(b.wb->show_hidden());
  b.wb->navigatePage(static_cast<int>(WorkbenchPage::Journal));
  // PrevDay, refused on the dashboard, is taken on the journal page and emits one journalStep.
  EXPECT_TRUE(b.wb->handle_action(Action::unit(ActionKind::PrevDay)));
  EXPECT_EQ(steps.count(), 1);
  // The guide takes every action away.
  b.wb->open_guide();
  // With the guide open every kind tried returns false, CloseWindow included, and the page stays
  // on the journal.
  for (auto kind : {ActionKind::Find, ActionKind::FocusNextPane, ActionKind::PrevDay, ActionKind::CloseWindow}) {
    EXPECT_FALSE(b.wb->handle_action(Action::unit(kind))) << commands::action_name(kind);
  }
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Journal);
}

// A title click closes the open detail only in the all scope; in the starred scope the detail
// stays open.
TEST_F(WorkbenchViewsTest, TheTitleClosesTheDetailOnlyInAll) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  b.wb->openSession("codex:q");
  b.settle();
  b.wb->set_scope(ListScope::starred());
  b.settle();
  b.wb->titleClicked();
  EXPECT_NE(b.wb->detail(), nullptr);
  b.wb->set_scope(ListScope::all());
  b.settle();
  EXPECT_TRUE(b.wb->list_pane()->state().title_closes_detail);
  b.wb->titleClicked();
  EXPECT_EQ(b.wb->detail(), nullptr);
  EXPECT_TRUE(b.wb->selected_key().isEmpty());
  // After closing, the selection is empty and the title no longer offers to close the detail.
  EXPECT_FALSE(b.wb->list_pane()->state().title_closes_detail);
}

// With no hits in a limited range the pane offers to widen; widening sets the range to 0 and sends
// the search again as one job.
TEST_F(WorkbenchViewsTest, WidenSearchesAgainOverAllTime) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  b.wb->setSearchRange(30);
  b.wb->set_search("zzqx");
  b.settle();
  ASSERT_EQ(b.wb->list_pane()->state().body, ListBody::NoHits);
  EXPECT_TRUE(b.wb->list_pane()->state().widen);
  b.wb->widenRange();
  EXPECT_EQ(b.wb->search_range(), 0);
  auto again = b.take();
  EXPECT_EQ(again.size(), 1u);  // the search again
  b.run(std::move(again));
  EXPECT_FALSE(b.wb->list_pane()->state().widen);
  // Over the whole range there is nothing to widen to, so the pane suggests another word instead.
  EXPECT_EQ(b.wb->list_pane()->state().no_hit_description, "换个词试试");
}

// The overview stands in the detail pane only while no session is open:
// not while the one opened loads, nor for a key the index does not hold.
TEST_F(WorkbenchViewsTest, TheOverviewShowsOnlyWithNoSessionOpen) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  // Composing the workbench's state tells which content the detail pane would take.
  const auto detail = [&] { return shell::compose(b.wb->composition_state()).detail; };
  EXPECT_EQ(detail(), shell::DetailContent::Overview);
  b.wb->openSession("codex:q");
  // Right after the open, before its answer, the pane is Empty rather than the overview.
  EXPECT_EQ(detail(), shell::DetailContent::Empty);
  b.settle();
  EXPECT_EQ(detail(), shell::DetailContent::Session);
  b.wb->openSession("claude:no-such-session");
  b.settle();
  // A key the index does not hold leaves the pane Empty once its answer arrives.
  EXPECT_EQ(detail(), shell::DetailContent::Empty);
  b.wb->closeDetail();
  // closeDetail brings the overview back at once, without any query.
  EXPECT_EQ(detail(), shell::DetailContent::Overview);
}

// Until its answer a search says it is searching, not that it found
// nothing; one that did not complete says so.
TEST_F(WorkbenchViewsTest, ASearchShowsItIsSearchingThenWhatItFoundOrThatItFailed) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  b.wb->set_search("zzqx");
  // set_search switches the body to Searching synchronously, before any job runs.
  EXPECT_EQ(b.wb->list_pane()->state().body, ListBody::Searching);
  EXPECT_EQ(b.wb->list_pane()->state().no_hit_title, "正在搜索「zzqx」…");
  EXPECT_EQ(b.wb->list_pane()->state().subtitle, "正在搜索…");
  b.settle();
  EXPECT_EQ(b.wb->list_pane()->state().body, ListBody::NoHits);
  EXPECT_EQ(b.wb->list_pane()->state().no_hit_title, "没有找到「zzqx」");

  b.wb->set_search("zzqy");
  EXPECT_EQ(b.wb->list_pane()->state().body, ListBody::Searching);
  {
    // The job goes out of scope at the brace without being run, so no answer is ever produced for
    // it.
    auto dropped = b.take();  // the query thread went away: no answer
    ASSERT_EQ(dropped.size(), 1u);
  }
  // Only the delivery of posted events turns the lost answer into the failed state.
  b.deliver();
  EXPECT_EQ(b.wb->list_pane()->state().body, ListBody::NoHits);
  EXPECT_EQ(b.wb->list_pane()->state().no_hit_title, "搜索「zzqy」失败");
  EXPECT_EQ(b.wb->list_pane()->state().no_hit_description, "搜索没有完成");
  // A failed search offers no widening.
  EXPECT_FALSE(b.wb->list_pane()->state().widen);
  // One character leaves the search: the list again.
  b.wb->set_search("z");
  // The body switches back to the session list at once, with no settle.
  EXPECT_EQ(b.wb->list_pane()->state().body, ListBody::Sessions);
}

// A row click moves the focus to the list pane before any answer arrives; a second click on the
// open session still sends one open job.
TEST_F(WorkbenchViewsTest, RowClicksFocusTheirPaneAndOpenEvenTheOpenSession) {
  Bench b(index_path(), analyses());
  open_sessions_page(b, false);
  b.wb->sessionRowClicked("codex:q");
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::List));
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  b.wb->sessionRowClicked("codex:q");
  EXPECT_EQ(b.take().size(), 1u);  // opened again
  b.settle();
  // A project row: the sidebar takes the focus; the current scope reloads
  // nothing.
  b.wb->navigateScope(3, 0, "/w/beta");
  // Scope 3 with a path puts the focus on the sidebar.
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::Sidebar));
  b.settle();
  b.wb->navigateScope(3, 0, "/w/beta");
  // Choosing the scope already shown sends no job.
  EXPECT_TRUE(b.take().empty());
  // The path "/w/beta" gives the title "beta".
  EXPECT_EQ(b.wb->list_pane()->state().title, "beta");
}

TEST_F(WorkbenchViewsTest, TheSidebarPaneKeepsRoomForTheProjects) {
  Bench b(index_path(), analyses());
  b.settle();
  const SidebarPane& pane = *b.wb->sidebar_pane();
  EXPECT_EQ(pane.sessions_fold_label(), "隐藏");
  // The fixture's two projects give 2 × 29 + 11 = 69.
  EXPECT_EQ(pane.projects_min_height(), 2 * 29 + 11);  // alpha and beta
  // The status line carries the workbench's count of all sessions.
  EXPECT_EQ(pane.status_text(), "实时监听中 · " + QString::number(b.wb->all_count()) + " 个会话");
  EXPECT_TRUE(pane.version_line().startsWith("开发版 "));
}

// SelectPrev on the first page and SelectNext on the last leave the page where it is.
TEST_F(WorkbenchViewsTest, TheSidebarKeysStayAtBothEnds) {
  Bench b(index_path(), analyses());
  b.settle();
  auto* keys = dynamic_cast<commands::ActionHandler*>(b.wb->sidebar_keys());
  // The sidebar's key handler must be an ActionHandler for the actions below to reach it.
  ASSERT_NE(keys, nullptr);
  keys->handle_action(Action::unit(ActionKind::SelectPrev));
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Dashboard);
  b.wb->navigatePage(static_cast<int>(WorkbenchPage::Settings));
  keys->handle_action(Action::unit(ActionKind::SelectNext));
  EXPECT_EQ(b.wb->page_value(), WorkbenchPage::Settings);
  // Applied as a click, but the focus stays where it was.
  b.wb->setFocusedPane(static_cast<int>(Pane::List));
  // From Settings, SelectPrev lands on a project scope, yet the focus stays on the list pane.
  keys->handle_action(Action::unit(ActionKind::SelectPrev));
  EXPECT_EQ(b.wb->scope().kind, ListScope::Kind::Project);
  EXPECT_EQ(b.wb->focused_pane(), static_cast<int>(Pane::List));
}

}  // namespace
}  // namespace lumivore::workbench
