#include "workbench/transcript_splice.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/message_rows.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::model::MsgKind;

constexpr auto rows_of_kinds = lumivore::testing::message_rows;

TEST(TranscriptSplice, AGrowKeepsTheRowsBeforeTheChange) {
  using K = MsgKind;
  // U0 A1 [2/3] grows by a result for a second call: the tools row changes.
  const auto before = build_entries(rows_of_kinds({K::User, K::Assistant, K::ToolCall, K::ToolResult, K::ToolCall}), false);
  const auto after =
      build_entries(rows_of_kinds({K::User, K::Assistant, K::ToolCall, K::ToolResult, K::ToolCall, K::ToolResult}), false);
  EXPECT_EQ(first_changed_row(before, after), 2u);
  EXPECT_EQ(first_changed_row(before, before), before.size());

  // A prompt appended: every old row stays, the splice starts at the end.
  const auto grown = build_entries(rows_of_kinds({K::User, K::Assistant, K::ToolCall, K::ToolResult, K::ToolCall, K::User}),
                                   false);
  EXPECT_EQ(first_changed_row(before, grown), before.size());
  EXPECT_EQ(first_changed_row({}, grown), 0u);
}

TEST(TranscriptSplice, ExpandedRowsAfterTheChangeMustStillNameTheirRow) {
  using K = MsgKind;
  // U0 [1/2] A3 becomes U0 [1/2 3/-] A4: a call arrived inside the tools row.
  const auto before = build_entries(rows_of_kinds({K::User, K::ToolCall, K::ToolResult, K::Assistant}), false);
  const auto after = build_entries(rows_of_kinds({K::User, K::ToolCall, K::ToolResult, K::ToolCall, K::Assistant}), false);
  const std::size_t from = first_changed_row(before, after);
  ASSERT_EQ(from, 1u);
  // Row 1 still starts at 1; row 2 is now another message's row.
  EXPECT_EQ(carry_expanded_rows({0, 1, 2}, before, after, from), (std::set<std::size_t>{0, 1}));
  // Indices past the new end are dropped.
  EXPECT_EQ(carry_expanded_rows({9}, before, after, from), std::set<std::size_t>{});
}

}  // namespace
}  // namespace lumivore::workbench
