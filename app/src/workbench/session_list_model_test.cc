/*
 * Checks SessionListModel's signals with spies and a fatal model tester. update must emit only the
 * inserts, moves, removes and per-row changes a new answer needs, plus one time-text range; an
 * answer needing too many steps must be rewritten without a reset; and replace must keep the rows
 * it has, trimming or extending the list at the end.
 */
#include "workbench/session_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <vector>

namespace lumivore::workbench {
namespace {

using lumivore_core::model::SessionInfo;

// Titles are made from the key, so a renamed session differs from the record it replaces.
std::vector<SessionInfo> sessions(const std::vector<std::string>& keys) {
  std::vector<SessionInfo> out;
  for (const std::string& key : keys) {
    SessionInfo session;
    session.key = key;
    session.title = "title " + key;
    out.push_back(session);
  }
  return out;
}

// Reads the order back through data(), the way a view would.
std::vector<std::string> keys_of(const SessionListModel& model) {
  std::vector<std::string> out;
  for (int row = 0; row < model.rowCount(); ++row) {
    out.push_back(model.data(model.index(row), SessionListModel::KeyRole).toString().toStdString());
  }
  return out;
}

struct Spies {
  explicit Spies(SessionListModel& model)
      : resets(&model, &SessionListModel::modelReset),
        inserts(&model, &SessionListModel::rowsInserted),
        removes(&model, &SessionListModel::rowsRemoved),
        moves(&model, &SessionListModel::rowsMoved),
        changes(&model, &SessionListModel::dataChanged) {}
  QSignalSpy resets, inserts, removes, moves, changes;
};

TEST(SessionListModel, ANewAnswerOfTheSameListTouchesOnlyWhatChanged) {
  SessionListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.replace(sessions({"a", "b", "c", "d"}), {});
  model.set_selected("c");
  Spies spy(model);

  // Two sessions arrive on top, b is updated and moves up with new tokens.
  std::vector<SessionInfo> grown = sessions({"x", "y", "b", "a", "c", "d"});
  grown[2].title = "renamed";
  SessionListModel::Usage usage{{"b", {.tokens = 1200, .cost = 0.5}}};
  // Only b has usage in this answer, so only b's row can differ in figures.
  model.update(std::move(grown), usage);

  EXPECT_EQ(keys_of(model), (std::vector<std::string>{"x", "y", "b", "a", "c", "d"}));
  // Expected: x and y inserted as rows 0..1 in one signal, one move for b above a, and no removes.
  // Then b's row 2 with all roles, then rows 0..5 for the time text, and the selected c is now at
  // row 4.
  EXPECT_EQ(spy.resets.count(), 0);
  ASSERT_EQ(spy.inserts.count(), 1);
  EXPECT_EQ(spy.inserts[0][1].toInt(), 0);
  EXPECT_EQ(spy.inserts[0][2].toInt(), 1);
  EXPECT_EQ(spy.moves.count(), 1);
  EXPECT_EQ(spy.removes.count(), 0);
  // b's row with all its roles, then every row's time.
  ASSERT_EQ(spy.changes.count(), 2);
  EXPECT_EQ(spy.changes[0][0].toModelIndex().row(), 2);
  EXPECT_EQ(spy.changes[0][1].toModelIndex().row(), 2);
  EXPECT_TRUE(spy.changes[0][2].value<QList<int>>().isEmpty());
  EXPECT_EQ(spy.changes[1][1].toModelIndex().row(), 5);
  EXPECT_EQ(spy.changes[1][2].value<QList<int>>(), QList<int>{SessionListModel::TimeTextRole});
  EXPECT_EQ(model.data(model.index(2), SessionListModel::ShownTitleRole).toString(), "renamed");
  EXPECT_EQ(model.data(model.index(2), SessionListModel::TokensRole).toLongLong(), 1200);
  EXPECT_TRUE(model.data(model.index(4), SessionListModel::SelectedRole).toBool());
}

TEST(SessionListModel, AnAnswerThatMovedTooMuchIsRewrittenInPlace) {
  SessionListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<std::string> keys;
  // Reversing 200 rows takes far more than 64 steps, so update falls back to the in-place rewrite:
  // no reset and no move, and a single change signal.
  for (int i = 0; i < 200; ++i) keys.push_back(std::to_string(i));
  model.replace(sessions(keys), {});
  Spies spy(model);
  std::reverse(keys.begin(), keys.end());
  model.update(sessions(keys), {});
  EXPECT_EQ(spy.resets.count(), 0);
  EXPECT_EQ(spy.moves.count(), 0);
  EXPECT_EQ(spy.changes.count(), 1);
  EXPECT_EQ(keys_of(model), keys);
}

TEST(SessionListModel, AnotherListKeepsTheRowsItHasAndChangesTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
    int removed_from, inserted_from, changed_to;  // -1: none
  };
  // "shorter" removes rows 2..3 and changes rows 0..1 in place; "longer" inserts row 2 and changes
  // rows 0..1; an empty list on either side leaves no row to change.
  const Case cases[] = {
      {"shorter", {"a", "b", "c", "d"}, {"x", "y"}, 2, -1, 1},
      {"longer", {"a", "b"}, {"x", "y", "z"}, -1, 2, 1},
      {"from none", {}, {"x"}, -1, 0, -1},
      {"to none", {"a"}, {}, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SessionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.replace(sessions(c.before), {});
    Spies spy(model);
    // The last session of each non-empty answer gets 7 tokens; the check at the end shows that the
    // usage arrives together with the rows.
    model.replace(sessions(c.after), {{c.after.empty() ? "" : c.after.back(), {.tokens = 7, .cost = 0}}});
    EXPECT_EQ(keys_of(model), c.after) << c.name;
    EXPECT_EQ(spy.resets.count(), 0) << c.name;
    EXPECT_EQ(spy.removes.count(), c.removed_from < 0 ? 0 : 1) << c.name;
    if (c.removed_from >= 0 && !spy.removes.isEmpty()) {
      EXPECT_EQ(spy.removes[0][1].toInt(), c.removed_from) << c.name;
    }
    EXPECT_EQ(spy.inserts.count(), c.inserted_from < 0 ? 0 : 1) << c.name;
    if (c.inserted_from >= 0 && !spy.inserts.isEmpty()) {
      EXPECT_EQ(spy.inserts[0][1].toInt(), c.inserted_from) << c.name;
    }
    EXPECT_EQ(spy.changes.count(), c.changed_to < 0 ? 0 : 1) << c.name;
    if (c.changed_to >= 0 && !spy.changes.isEmpty()) {
      EXPECT_EQ(spy.changes[0][0].toModelIndex().row(), 0) << c.name;
      EXPECT_EQ(spy.changes[0][1].toModelIndex().row(), c.changed_to) << c.name;
    }
    if (!c.after.empty()) {
      EXPECT_EQ(model.data(model.index(model.rowCount() - 1), SessionListModel::TokensRole).toLongLong(), 7) << c.name;
    }
  }
}

// Dropping b sends one rowsRemoved; a and c are unchanged, so the only change signal is the
// time-text range.
TEST(SessionListModel, GoneSessionsLeaveAndTheRestStay) {
  SessionListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.replace(sessions({"a", "b", "c"}), {});
  Spies spy(model);
  model.update(sessions({"a", "c"}), {});
  EXPECT_EQ(spy.resets.count(), 0);
  EXPECT_EQ(spy.removes.count(), 1);
  EXPECT_EQ(keys_of(model), (std::vector<std::string>{"a", "c"}));
  // Only the times: nothing else changed.
  EXPECT_EQ(spy.changes.count(), 1);
}

}  // namespace
}  // namespace lumivore::workbench
