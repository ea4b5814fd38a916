/*
 * Finds where two row lists stop agreeing and which unfolded indices still fit the new rows. Rows
 * are compared only by their first and last positions, never by content.
 */
#include "workbench/transcript_splice.h"

namespace lumivore::workbench {

std::size_t first_changed_row(std::span<const TranscriptEntry> old_rows, std::span<const TranscriptEntry> new_rows) {
  std::size_t i = 0;
  while (i < old_rows.size() && i < new_rows.size() && first_seq(old_rows[i]) == first_seq(new_rows[i]) &&
         last_seq(old_rows[i]) == last_seq(new_rows[i])) {
    ++i;
  }
  return i;
}

std::set<std::size_t> carry_expanded_rows(const std::set<std::size_t>& expanded,
                                          std::span<const TranscriptEntry> old_rows,
                                          std::span<const TranscriptEntry> new_rows, std::size_t from) {
  std::set<std::size_t> kept;
  for (std::size_t index : expanded) {
    if (index < from) {
      kept.insert(index);
    } else if (index < old_rows.size() && index < new_rows.size() &&
               first_seq(old_rows[index]) == first_seq(new_rows[index])) {
      kept.insert(index);
    }
  }
  return kept;
}

}  // namespace lumivore::workbench
