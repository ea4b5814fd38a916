/*
 * Tests the sidebar rows and the model that shows them. Rows are written as ids, with =count where
 * a count exists, so one comparison checks order, presence and counts; the model is written the
 * same way, with * on selected rows. The model test runs a sequence of updates under
 * QAbstractItemModelTester and signal spies, checking that each update sends only the inserts,
 * removals and changes it concerns and never a reset.
 */
#include "workbench/sidebar_rows.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "workbench/sidebar_model.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::model::Agent;
using shell::WorkbenchPage;

std::string ids(const std::vector<SidebarRow>& rows) {
  std::string out;
  // A row without a count shows its bare id, as nav-all does before counts arrive.
  for (const auto& row : rows) out += row.id + (row.count ? "=" + std::to_string(*row.count) : "") + " ";
  return out;
}

TEST(SidebarRows, TheRowsInTheirOrderAndWhatFoldsAway) {
  const std::map<Agent, std::int64_t> counts = {{Agent::Grok, 5}, {Agent::Claude, 0}, {Agent::Codex, 2}};
  const std::vector<lumivore_core::index::ProjectRow> projects = {{"/w/a", "a", 3, 0}, {"/w/b", "b", 1, 0}};
  struct Case {
    const char* name;
    SidebarState state;
    const char* rows;
  };
  // SidebarState fields in order: sessions folded, projects folded, all sessions, starred, agent
  // counts, projects, scope. Agents appear by ordinal, Codex's 1 before Grok's 8, with Claude's
  // zero count giving no row; folded sections drop their rows even when counts and projects are
  // given.
  const Case cases[] = {
      {"open, nothing starred", {false, false, 7, 0, &counts, projects, ListScope::all()},
       "nav-dash nav-journal nav-ask nav-all=7 nav-agent1=2 nav-agent8=5 proj0=3 proj1=1 nav-settings "},
      {"starred shown while it is the scope", {false, false, 7, 0, &counts, projects, ListScope::starred()},
       "nav-dash nav-journal nav-ask nav-all=7 nav-starred=0 nav-agent1=2 nav-agent8=5 proj0=3 proj1=1 nav-settings "},
      {"both folded, no counts yet", {true, true, std::nullopt, 2, &counts, projects, ListScope::all()},
       "nav-dash nav-journal nav-ask nav-settings "},
      {"projects folded", {false, true, std::nullopt, 2, nullptr, {}, ListScope::all()},
       "nav-dash nav-journal nav-ask nav-all nav-starred=2 nav-settings "},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(sidebar_rows(c.state)), c.rows) << c.name;
}

TEST(SidebarRows, SelectionFollowsThePageOrOnTheSessionsPageTheScope) {
  // One starred session and the starred scope, so nav-starred is among the rows.
  const auto rows = sidebar_rows({false, false, 1, 1, nullptr, {}, ListScope::starred()});
  auto selected = [&](WorkbenchPage page, const ListScope& scope) {
    std::string out;
    for (const auto& row : rows) {
      if (sidebar_row_selected(row, page, scope)) out += row.id;
    }
    return out;
  };
  EXPECT_EQ(selected(WorkbenchPage::Dashboard, ListScope::starred()), "nav-dash");
  EXPECT_EQ(selected(WorkbenchPage::Sessions, ListScope::starred()), "nav-starred");
  // A scope with no row selects nothing.
  EXPECT_EQ(selected(WorkbenchPage::Sessions, ListScope::of_project("/x")), "");
}

std::string model_ids(const SidebarModel& model) {
  std::string out;
  for (int row = 0; row < model.rowCount(); ++row) {
    // A count of -1 means none and is left out, matching ids above.
    const qlonglong count = model.data(model.index(row), SidebarModel::CountRole).toLongLong();
    out += model.data(model.index(row), SidebarModel::IdRole).toString().toStdString() +
           (count >= 0 ? "=" + std::to_string(count) : "") +
           (model.data(model.index(row), SidebarModel::SelectedRole).toBool() ? "*" : "") + " ";
  }
  return out;
}

TEST(SidebarModel, ChangesReachOnlyTheRowsTheyConcern) {
  SidebarModel model;
  // Fatal mode ends the test on any inconsistency the model shows during the updates.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  // Clears the insert, remove and change spies before each update so each check sees only that
  // update; the reset spy is never cleared.
  const auto update = [&](const SidebarState& state, WorkbenchPage page, const ListScope& scope) {
    inserted.clear();
    removed.clear();
    changed.clear();
    model.update(sidebar_rows(state), page, scope);
  };
  const auto changed_rows = [&] {
    std::string out;
    for (const auto& signal : changed) {
      // Each change is written as its first row, with s when it named roles, as a selection-only
      // change does, and bare when it named none.
      out += std::to_string(signal.at(0).toModelIndex().row()) +
             (signal.at(2).value<QList<int>>().isEmpty() ? "" : "s") + " ";
    }
    return out;
  };

  // The first update from an empty model arrives as one insert of all five rows.
  update({false, true, 1, 0, nullptr, {}, ListScope::all()}, WorkbenchPage::Dashboard, ListScope::all());
  EXPECT_EQ(model_ids(model), "nav-dash* nav-journal nav-ask nav-all=1 nav-settings ");
  EXPECT_EQ(inserted.count(), 1);

  // Off the dashboard, onto every session: the two rows' selection only.
  update({false, true, 1, 0, nullptr, {}, ListScope::all()}, WorkbenchPage::Sessions, ListScope::all());
  EXPECT_EQ(changed_rows(), "0s 3s ");

  // The starred scope brings its row in at its place.
  update({false, true, 1, 0, nullptr, {}, ListScope::starred()}, WorkbenchPage::Sessions, ListScope::starred());
  EXPECT_EQ(model_ids(model), "nav-dash nav-journal nav-ask nav-all=1 nav-starred=0* nav-settings ");
  ASSERT_EQ(inserted.count(), 1);
  // The insert starts at row 4, right after nav-all, and only nav-all's selection changes.
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 4);
  EXPECT_EQ(changed_rows(), "3s ");

  // A new count is that row's change; folding the sessions takes their rows.
  update({false, true, 2, 0, nullptr, {}, ListScope::starred()}, WorkbenchPage::Sessions, ListScope::starred());
  // nav-all's count went from 1 to 2, a full change of row 3 with no role list.
  EXPECT_EQ(changed_rows(), "3 ");
  update({true, true, 2, 0, nullptr, {}, ListScope::starred()}, WorkbenchPage::Sessions, ListScope::starred());
  EXPECT_EQ(model_ids(model), "nav-dash nav-journal nav-ask nav-settings ");
  EXPECT_EQ(removed.count(), 1);
  // The rows left after the removal are unchanged, so no change is sent.
  EXPECT_EQ(changed.count(), 0);
  // No update in the whole sequence fell back to a reset.
  EXPECT_EQ(reset.count(), 0);
}

}  // namespace
}  // namespace lumivore::workbench
