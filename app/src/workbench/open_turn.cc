/*
 * Rebuilds the transcript rows from the messages, and under mine_only folds every turn not in
 * expanded_turns. open_turn adds the chosen row's turn to the caller's expanded_turns, rebuilds
 * the rows, and shifts the user's unfolded-row indices by the number of rows the one folded row
 * became.
 */
#include "workbench/open_turn.h"

#include "workbench/row_shift.h"

namespace lumivore::workbench {

std::vector<TranscriptEntry> transcript_rows(std::span<const Message> messages, bool show_system_messages,
                                             bool mine_only, const ExpandedTurns& expanded_turns) {
  std::vector<TranscriptEntry> entries = build_entries(messages, show_system_messages);
  if (mine_only) entries = fold_turns(std::move(entries), expanded_turns);
  return entries;
}

TranscriptRows open_turn(std::span<const Message> messages, bool show_system_messages, bool mine_only,
                         ExpandedTurns& expanded_turns, std::span<const TranscriptEntry> rows,
                         const std::set<std::size_t>& expanded_rows, std::size_t index) {
  expanded_turns.insert(first_seq(rows[index]));
  TranscriptRows opened{transcript_rows(messages, show_system_messages, mine_only, expanded_turns), {}};
  // The one row became d rows: later unfolded rows move by d − 1.
  const std::size_t d = opened.entries.size() + 1 - rows.size();
  opened.expanded_rows = shell::shift_row_indices(expanded_rows, index, 1, d);
  return opened;
}

}  // namespace lumivore::workbench
