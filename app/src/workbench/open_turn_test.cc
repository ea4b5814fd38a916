#include "workbench/open_turn.h"

#include <gtest/gtest.h>

#include "testing/message_rows.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::model::MsgKind;

// U0 {A1 T2 A3} U4 {A5}
std::vector<Message> session() {
  return lumivore::testing::message_rows({MsgKind::User, MsgKind::Assistant, MsgKind::Thinking, MsgKind::Assistant,
                                          MsgKind::User, MsgKind::Assistant});
}

TEST(OpenTurn, LaterUnfoldedRowsMoveWithTheOpenedTurn) {
  const std::vector<Message> messages = session();
  ExpandedTurns turns;
  TranscriptRows rows{transcript_rows(messages, false, true, turns), {0, 3}};
  ASSERT_EQ(rows.entries.size(), 4u);

  const TranscriptRows opened = open_turn(messages, false, true, turns, rows.entries, rows.expanded_rows, 1);
  EXPECT_TRUE(turns.contains(1));
  ASSERT_EQ(opened.entries.size(), 6u);  // U0 A1 T2 A3 U4 {A5}
  EXPECT_EQ(opened.entries[1].kind, EntryKind::Reply);
  // Row 3 ({A5}) is now row 5.
  EXPECT_EQ(opened.expanded_rows, (std::set<std::size_t>{0, 5}));
  // The turn stays open through a rebuild.
  EXPECT_EQ(transcript_rows(messages, false, true, turns).size(), 6u);
}

}  // namespace
}  // namespace lumivore::workbench
