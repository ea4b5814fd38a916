/*
 * Drives SessionDetail through its transcript model, with a fatal QAbstractItemModelTester and
 * spies on reset, remove, insert and data-change signals, so each test can check that reloads,
 * clicks and reveals touch only the rows they should. Sessions are built from a list of message
 * kinds, and kinds_of prints the resulting rows as a string so that a whole fold can be compared
 * at once.
 */
#include "workbench/session_detail.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "testing/message_rows.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::model::MsgKind;
using K = MsgKind;

// The key stays the same on every call, so a second result fed to update counts as a reload of the
// same session.
LoadedSession loaded(std::initializer_list<MsgKind> kinds, std::string title = "t") {
  LoadedSession out;
  out.session.key = "claude:s";
  out.session.title = std::move(title);
  out.messages = lumivore::testing::message_rows(kinds);
  return out;
}

// Each row prints as its kind's number, "@" and the position of its first message, then a space; a
// user row at 0 followed by a folded turn from 1 prints "0@0 6@1 ".
std::string kinds_of(const TranscriptModel& model) {
  std::string out;
  for (const TranscriptEntry& row : model.rows()) {
    out += std::to_string(static_cast<int>(row.kind)) + "@" + std::to_string(first_seq(row)) + " ";
  }
  return out;
}

// Members are built in declaration order, so detail exists before the tester and the four spies
// attach to its transcript; with Fatal reporting, any breach of the model contract aborts the
// test.
struct Watched {
  SessionDetail detail;
  QAbstractItemModelTester tester;
  QSignalSpy reset, removed, inserted, changed;
  explicit Watched(LoadedSession session, bool mine_only = false, bool reveal = false, std::int64_t position = -1)
      : detail(std::move(session), mine_only, reveal, position),
        tester(detail.transcript(), QAbstractItemModelTester::FailureReportingMode::Fatal),
        reset(detail.transcript(), &QAbstractItemModel::modelReset),
        removed(detail.transcript(), &QAbstractItemModel::rowsRemoved),
        inserted(detail.transcript(), &QAbstractItemModel::rowsInserted),
        changed(detail.transcript(), &QAbstractItemModel::dataChanged) {}
};

TEST(SessionDetail, AGrowKeepsTheTabTheUnfoldedRowAndTheRowsBefore) {
  // U0 A1 [2/-]: the result arrives and the tools row changes.
  Watched w(loaded({K::User, K::Assistant, K::ToolCall}));
  // Opening the reply at row 1 counts as exactly one dataChanged, and tab 1 is set so the reload
  // can be seen to keep both.
  w.detail.splice(1, false);
  w.detail.set_tab(1);
  ASSERT_EQ(w.changed.count(), 1);
  // The count goes from 3 to 4, so update rebuilds from the first row that differs: the tools row
  // at 2 is removed and one row is inserted at 2, with no reset.
  w.detail.update(loaded({K::User, K::Assistant, K::ToolCall, K::ToolResult}), false);
  EXPECT_EQ(w.reset.count(), 0);
  ASSERT_EQ(w.removed.count(), 1);
  ASSERT_EQ(w.inserted.count(), 1);
  // In rowsRemoved and rowsInserted, argument 1 is the first row and argument 2 the last, so only
  // row 2 was replaced.
  EXPECT_EQ(w.removed.at(0).at(1).toInt(), 2);
  EXPECT_EQ(w.inserted.at(0).at(1).toInt(), 2);
  EXPECT_EQ(w.inserted.at(0).at(2).toInt(), 2);
  EXPECT_EQ(w.detail.tab(), 1);
  EXPECT_EQ(w.detail.transcript()->expanded(), std::set<std::size_t>{1});
  EXPECT_EQ(w.detail.message_count(), 4);
}

TEST(SessionDetail, AReloadOfTheSameCountTakesTheRecordOnly) {
  Watched w(loaded({K::User, K::Assistant}, "old"));
  QSignalSpy record(&w.detail, &SessionDetail::recordChanged);
  // Three messages cut back to two keep the count at 2 while the title, tokens and children
  // differ, so this takes the record-only path.
  LoadedSession again = loaded({K::User, K::Assistant, K::User}, "new");
  again.messages.pop_back();
  again.children.push_back({});
  again.usage.tokens = 42;
  w.detail.update(std::move(again), false);
  EXPECT_EQ(w.detail.title(), "new");
  EXPECT_EQ(w.detail.tokens(), 42);
  EXPECT_EQ(record.count(), 1);
  // A child that appeared comes with the next change of count.
  EXPECT_TRUE(w.detail.loaded().children.empty());
  // Not one model signal: the rows are left as they were.
  EXPECT_EQ(w.reset.count() + w.removed.count() + w.inserted.count() + w.changed.count(), 0);
}

// U0 A1 A2 U3 A4 A5 U6 A7 is opened with a reveal at each position; reveal_row is the row reached
// in the resulting fold, and -1 means no row.
TEST(SessionDetail, RevealingWhereTheRowsBegin) {
  struct Case {
    const char* name;
    bool mine_only;
    std::int64_t position;
    int reveal_row;
    const char* rows;
  };
  // U0 A1 A2 U3 A4 A5 U6 A7.
  const Case cases[] = {
      {"no position", false, -1, -1, "0@0 1@1 1@2 0@3 1@4 1@5 0@6 1@7 "},
      {"a reply", false, 4, 4, "0@0 1@1 1@2 0@3 1@4 1@5 0@6 1@7 "},
      {"past the end", false, 9, -1, "0@0 1@1 1@2 0@3 1@4 1@5 0@6 1@7 "},
      // Mine only: the turn holding 4 opens, the others stay folded.
      {"inside a turn", true, 4, 3, "0@0 6@1 0@3 1@4 1@5 0@6 6@7 "},
      {"a prompt", true, 3, 2, "0@0 6@1 0@3 6@4 0@6 6@7 "},
  };
  // Each case builds its own detail with reveal set, so no fold state carries over from the
  // previous case.
  for (const Case& c : cases) {
    SessionDetail detail(loaded({K::User, K::Assistant, K::Assistant, K::User, K::Assistant, K::Assistant, K::User,
                                 K::Assistant}),
                         c.mine_only, true, c.position);
    EXPECT_EQ(detail.reveal_row(), c.reveal_row) << c.name;
    EXPECT_EQ(kinds_of(*detail.transcript()), c.rows) << c.name;
  }
}

// Mine-only rows are U0, turn 1..2, U3 and turn 4. Clicking row 2, the prompt at 3, twice opens it
// and closes it again: two dataChanged and nothing left expanded. Clicking row 1, a folded turn,
// replaces that row: one row is removed at 1 and rows 1..2 are inserted, A1 and A2.
TEST(SessionDetail, OpeningATurnSplicesAndAnyOtherRowTogglesAlone) {
  Watched w(loaded({K::User, K::Assistant, K::Assistant, K::User, K::Assistant}), true);
  ASSERT_EQ(kinds_of(*w.detail.transcript()), "0@0 6@1 0@3 6@4 ");
  w.detail.splice(2, true);
  w.detail.splice(2, true);
  EXPECT_TRUE(w.detail.transcript()->expanded().empty());
  EXPECT_EQ(w.changed.count(), 2);
  w.detail.splice(1, true);
  EXPECT_EQ(kinds_of(*w.detail.transcript()), "0@0 1@1 1@2 0@3 6@4 ");
  EXPECT_EQ(w.reset.count(), 0);
  ASSERT_EQ(w.removed.count(), 1);
  EXPECT_EQ(w.removed.at(0).at(1).toInt(), 1);
  EXPECT_EQ(w.removed.at(0).at(2).toInt(), 1);
  ASSERT_EQ(w.inserted.count(), 1);
  EXPECT_EQ(w.inserted.at(0).at(1).toInt(), 1);
  EXPECT_EQ(w.inserted.at(0).at(2).toInt(), 2);
}

// Starting from tab 1, revealing position 3 opens the folded turn holding it and returns to tab 0.
// It emits one scrollToRow for row 3, which comes after U0, turn 1 and U2.
TEST(SessionDetail, RevealAtMovesToTheTranscriptAndAsksForTheScroll) {
  Watched w(loaded({K::User, K::Assistant, K::User, K::Assistant}), true);
  w.detail.set_tab(1);
  QSignalSpy scroll(&w.detail, &SessionDetail::scrollToRow);
  w.detail.reveal_message_at(3, true);
  EXPECT_EQ(w.detail.tab(), 0);
  EXPECT_EQ(w.detail.reveal_position(), 3);
  ASSERT_EQ(scroll.count(), 1);
  EXPECT_EQ(scroll.at(0).at(0).toInt(), 3);
  EXPECT_EQ(kinds_of(*w.detail.transcript()), "0@0 6@1 0@2 1@3 ");
}

}  // namespace
}  // namespace lumivore::workbench
