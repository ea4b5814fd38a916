// Bringing the open session's rows up to date after a reload without losing
// the user's place: where the rows start to differ, and which unfolded rows
// still name the same rows afterwards.
#pragma once

#include <cstddef>
#include <set>
#include <span>

#include "workbench/transcript_entries.h"

namespace lumivore::workbench {

// The first index at which the rows' first or last positions differ; the
// shorter length when one list is a prefix of the other.
std::size_t first_changed_row(std::span<const TranscriptEntry> old_rows, std::span<const TranscriptEntry> new_rows);

// Rows before `from` stay as they are; one at or after it stays only when the
// new row there starts at the old row's first position, so an index never
// comes to name another row.
std::set<std::size_t> carry_expanded_rows(const std::set<std::size_t>& expanded,
                                          std::span<const TranscriptEntry> old_rows,
                                          std::span<const TranscriptEntry> new_rows, std::size_t from);

}  // namespace lumivore::workbench
