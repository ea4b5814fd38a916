/*
 * Tests the transcript model, both through a SessionDetail and on its own. It checks that each
 * row's texts are built once however often they are read, and that a reset, rebuild, splice or
 * update shows the new rows' texts rather than earlier ones. It also checks that an opened tool
 * group's blocks pick up full texts set later, and that set_full_text signals the row that holds
 * its message at that moment. The helpers build messages, wrap them in a LoadedSession and read
 * roles by their QML names, so every test also leans on roleNames mapping those names. A
 * QAbstractItemModelTester in Fatal mode checks that the model's signals stay consistent through
 * each change.
 */
#include "workbench/transcript_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "workbench/session_detail.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::model::MsgKind;

// Sets only seq, kind, text, name and the error flag; every other Message field keeps its default.
Message message(std::int64_t seq, MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
                bool error = false) {
  Message m;
  m.seq = seq;
  m.kind = kind;
  m.text = std::move(text);
  m.name = std::move(name);
  m.is_error = error;
  return m;
}

// A prompt, a failed Bash call, a reply, a second prompt and its reply.
std::vector<Message> session_a() {
  return {message(0, MsgKind::User, "first"),
          message(1, MsgKind::ToolCall, "ls -la /some/where/far/away", "Bash"),
          message(2, MsgKind::ToolResult, "no such file …", std::nullopt, true),
          message(3, MsgKind::Assistant, "# **Done** here"),
          message(4, MsgKind::User, "second"),
          message(5, MsgKind::Assistant, "again")};
}

// session_a with every row shown, as "text|summary|preview|failures".
constexpr const char* kSessionARows =
    "first|||\n"
    "|1 次工具调用 · Bash||1 个失败\n"
    "# **Done** here|||\n"
    "second|||\n"
    "again|||\n";

// The same shape with other texts and tools.
std::vector<Message> session_b() {
  return {message(0, MsgKind::User, "other"),
          message(1, MsgKind::ToolCall, "a.txt", "Read"),
          message(2, MsgKind::ToolCall, "b.txt", "Grep"),
          message(3, MsgKind::Assistant, "found"),
          message(4, MsgKind::User, "more"),
          message(5, MsgKind::Assistant, "fine")};
}

// Fills in only the session key and the messages; nothing else of the session is set.
LoadedSession loaded(std::vector<Message> messages) {
  LoadedSession out;
  out.session.key = "claude:s";
  out.messages = std::move(messages);
  return out;
}

// The role number is looked up by name on every call; a name missing from roleNames maps to role 0
// instead of failing.
QVariant role(const TranscriptModel& model, int row, const char* name) {
  return model.data(model.index(row, 0), model.roleNames().key(name));
}

// Every row as "text|summary|preview|failures", read twice as a view
// binding rows again would.
std::string shown(const TranscriptModel& model) {
  std::string out;
  // The second pass overwrites the first, so the result is what a rebinding view would read, while
  // builds() shows whether the first pass's work was reused.
  for (int pass = 0; pass < 2; ++pass) {
    out.clear();
    for (int row = 0; row < model.rowCount(); ++row) {
      out += (role(model, row, "text").toString() + "|" + role(model, row, "summary").toString() + "|" +
              role(model, row, "preview").toString() + "|" + role(model, row, "failuresText").toString() + "\n")
                 .toStdString();
    }
  }
  return out;
}

// Row 1 gives 0 here until its group is opened, as the tests below expect.
int pair_count(const TranscriptModel& model, int row) { return role(model, row, "pairs").toList().size(); }

TEST(TranscriptModel, RowTextsAreWorkedOutOncePerRowHoweverOftenBound) {
  SessionDetail detail(loaded(session_a()), false, false, -1);
  const TranscriptModel& model = *detail.transcript();
  QAbstractItemModelTester tester(detail.transcript(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(shown(model), kSessionARows);
  // Five rows were each read twice for four roles, yet builds equals the row count, so each row
  // was built exactly once.
  EXPECT_EQ(detail.transcript()->builds(), model.rowCount());
}

// Switching to another session and back must show each session's own texts, so nothing cached for
// the old rows may survive a reset.
TEST(TranscriptModel, AnotherTranscriptNeverShowsTheRowsBefore) {
  TranscriptModel model;
  model.reset(build_entries(session_a(), false));
  const std::string a = shown(model);
  model.reset(build_entries(session_b(), false));
  EXPECT_EQ(shown(model),
            "other|||\n"
            "|2 次工具调用 · Read · Grep||\n"
            "found|||\n"
            "more|||\n"
            "fine|||\n");
  model.reset(build_entries(session_a(), false));
  EXPECT_EQ(shown(model), a);
}

TEST(TranscriptModel, AChangedFoldShowsTheRowsItMade) {
  SessionDetail detail(loaded(session_a()), false, false, -1);
  TranscriptModel& model = *detail.transcript();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  (void)shown(model);
  // Mine only: each run after a prompt is one turn.
  detail.rebuild(true, false);
  // Folded, the Bash call and the reply after the first prompt make one turn row: one reply and
  // one call, with the preview taken from the reply with "#" and "**" stripped. The lone reply
  // after the second prompt becomes a turn row of its own.
  EXPECT_EQ(shown(model),
            "first|||\n"
            "|1 条回复 · 1 次工具调用|Done here|\n"
            "second|||\n"
            "|1 条回复|again|\n");
  // Opening the first turn puts its rows in its place; the rows after it
  // keep what they show.
  detail.splice(1, true);
  // Row 1 now expands into the three unfolded rows, and the second turn, moved to row 4, still
  // shows its folded summary.
  EXPECT_EQ(shown(model),
            "first|||\n"
            "|1 次工具调用 · Bash||1 个失败\n"
            "# **Done** here|||\n"
            "second|||\n"
            "|1 条回复|again|\n");
  // And back to every row.
  detail.rebuild(false, true);
  // Going back must give exactly the rows of the first reading.
  EXPECT_EQ(shown(model), kSessionARows);
}

TEST(TranscriptModel, AGrowShowsTheChangedRowsAnew) {
  std::vector<Message> before = session_b();
  // Keeps the prompt and both calls, so the calls form one tool row with no result yet.
  before.resize(3);
  SessionDetail detail(loaded(before), false, false, -1);
  TranscriptModel& model = *detail.transcript();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(shown(model), "other|||\n|2 次工具调用 · Read · Grep||\n");
  std::vector<Message> after = before;
  after.push_back(message(3, MsgKind::ToolResult, "boom", std::nullopt, true));
  // The appended failed result changes the tool row in place: its failure count must appear, so
  // that row's cached texts cannot be kept.
  detail.update(loaded(after), false);
  EXPECT_EQ(shown(model), "other|||\n|2 次工具调用 · Read · Grep||1 个失败\n");
}

TEST(TranscriptModel, AnOpenedGroupsBlocksFollowItsFoldAndFullTexts) {
  SessionDetail detail(loaded(session_a()), false, false, -1);
  TranscriptModel& model = *detail.transcript();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Row 1 is still closed, so it has no blocks.
  EXPECT_EQ(pair_count(model, 1), 0);
  detail.splice(1, false);
  ASSERT_EQ(pair_count(model, 1), 1);
  // Reads the first block's result map afresh on each call, so each check sees the model's current
  // data.
  const auto result = [&] { return role(model, 1, "pairs").toList().at(0).toMap().value("result").toMap(); };
  EXPECT_EQ(result().value("text").toString(), "no such file …");
  // The result ends in "…" and nothing has been looked up yet, so loading is offered.
  EXPECT_TRUE(result().value("load").toBool());
  // Message 2 is the failed result, so setting its full text replaces what the block shows and
  // offers copying.
  model.set_full_text(2, "no such file at all");
  EXPECT_EQ(result().value("text").toString(), "no such file at all");
  EXPECT_TRUE(result().value("copy").toBool());
  detail.splice(1, false);
  // Closing the group again empties its pairs role.
  EXPECT_EQ(pair_count(model, 1), 0);
  // Opened again, the full text stays.
  detail.splice(1, false);
  EXPECT_EQ(result().value("text").toString(), "no such file at all");
}

// A full text answers the row that holds its message when the answer
// comes: a turn unfolded above it meanwhile has moved that row down.
TEST(TranscriptModel, AFullTextRedrawsTheRowHoldingItsMessageNow) {
  // A prompt with two replies, then a prompt with a call, a result ending in "…" and a reply; the
  // test requires both runs after a prompt to start as folded groups.
  const std::vector<Message> messages{message(0, MsgKind::User, "first"),
                                      message(1, MsgKind::Assistant, "one"),
                                      message(2, MsgKind::Assistant, "two"),
                                      message(3, MsgKind::User, "second"),
                                      message(4, MsgKind::ToolCall, "ls", "Bash"),
                                      message(5, MsgKind::ToolResult, "cut …"),
                                      message(6, MsgKind::Assistant, "done")};
  SessionDetail detail(loaded(messages), true, false, -1);
  TranscriptModel& model = *detail.transcript();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Finds the first non-group row whose position span holds seq; fold_of below finds the group row
  // that holds it.
  const auto row_of = [&](std::int64_t seq) {
    for (int row = 0; row < model.rowCount(); ++row) {
      if (role(model, row, "firstPosition").toLongLong() <= seq && seq <= role(model, row, "lastPosition").toLongLong() &&
          !role(model, row, "group").toBool()) {
        return row;
      }
    }
    return -1;
  };
  const auto fold_of = [&](std::int64_t seq) {
    for (int row = 0; row < model.rowCount(); ++row) {
      if (role(model, row, "group").toBool() && role(model, row, "firstPosition").toLongLong() <= seq &&
          seq <= role(model, row, "lastPosition").toLongLong()) {
        return row;
      }
    }
    return -1;
  };
  // The second turn opened, then the user asks for the result's full text.
  ASSERT_GE(fold_of(5), 0);
  detail.splice(static_cast<std::size_t>(fold_of(5)), true);
  // The row the user asked from, before any rows are inserted above it.
  const int asked = row_of(5);
  ASSERT_GE(asked, 0);
  // Before the answer the first turn opens: rows come in above.
  ASSERT_GE(fold_of(1), 0);
  detail.splice(static_cast<std::size_t>(fold_of(1)), true);
  const int now = row_of(5);
  // Opening the first turn inserted rows above, so the result's row has moved down.
  ASSERT_GT(now, asked);
  // Exactly one dataChanged must arrive, and it must name the row's current index, not the one it
  // had when the text was asked for.
  QSignalSpy changed(&model, &TranscriptModel::dataChanged);
  model.set_full_text(5, "the whole text");
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), now);
}

}  // namespace
}  // namespace lumivore::workbench
