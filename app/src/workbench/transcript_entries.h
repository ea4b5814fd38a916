// The open session's transcript as entries: tool calls and results grouped,
// and in mine-only mode everything between two prompts folded into a turn.
// Pure functions over the message rows; the workbench keeps the switches and
// the set of opened turns.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "model/queries.h"

namespace lumivore::workbench {

using lumivore_core::model::Message;

// A tool call and the result matched to it by position; at least one is set.
struct ToolPair {
  std::optional<Message> call;
  std::optional<Message> result;
};

// The numbers are the entry kinds the transcript rows carry.
enum class EntryKind : std::uint8_t {
  User = 0,
  Reply = 1,
  Thinking = 2,
  Tools = 3,
  System = 4,
  Compaction = 5,
  Turn = 6,
};

struct TranscriptEntry {
  EntryKind kind = EntryKind::User;
  Message message;                        // the one-message kinds
  std::vector<ToolPair> pairs;            // Tools
  std::vector<TranscriptEntry> children;  // Turn, never holding a Turn of its own
};

// Keys of the turns the user opened: the first position of each.
using ExpandedTurns = std::unordered_set<std::int64_t>;

// The first position of an entry, and the key of a turn; 0 for an empty
// turn or a tool group without a present half.
std::int64_t first_seq(const TranscriptEntry& entry);
// The largest position inside an entry; a turn follows its last entry.
std::int64_t last_seq(const TranscriptEntry& entry);
// The key of a run of entries: its first entry's first position, 0 when empty.
std::int64_t run_key(std::span<const TranscriptEntry> run);

std::vector<TranscriptEntry> build_entries(std::span<const Message> messages, bool show_system_messages);

// Empties `run` into `out`: as it is when its key is among `expanded`, else
// as one turn. An empty run adds nothing.
void flush_folded_run(const ExpandedTurns& expanded, std::vector<TranscriptEntry>& run,
                      std::vector<TranscriptEntry>& out);

// Mine-only mode: prompts and compaction markers stay, each run between them
// becomes one turn unless opened. A run of one entry folds too.
std::vector<TranscriptEntry> fold_turns(std::vector<TranscriptEntry> entries, const ExpandedTurns& expanded);

}  // namespace lumivore::workbench
