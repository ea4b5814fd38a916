// Opening a folded turn of the transcript: its key joins the opened turns,
// the rows are rebuilt and the unfolded rows after it move with the rows the
// turn became.
#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <vector>

#include "workbench/transcript_entries.h"

namespace lumivore::workbench {

struct TranscriptRows {
  std::vector<TranscriptEntry> entries;
  std::set<std::size_t> expanded_rows;  // rows the user unfolded
};

// The rows of `messages` under the two switches.
std::vector<TranscriptEntry> transcript_rows(std::span<const Message> messages, bool show_system_messages,
                                             bool mine_only, const ExpandedTurns& expanded_turns);

// `index` must name a row of `rows`.
TranscriptRows open_turn(std::span<const Message> messages, bool show_system_messages, bool mine_only,
                         ExpandedTurns& expanded_turns, std::span<const TranscriptEntry> rows,
                         const std::set<std::size_t>& expanded_rows, std::size_t index);

}  // namespace lumivore::workbench
