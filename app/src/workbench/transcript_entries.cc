/*
 * Turns a session's message rows into transcript entries, then optionally folds them into turns.
 * build_entries walks the messages once and holds tool calls and results in a pending list. That
 * list becomes one Tools entry when another shown kind arrives or the input ends. fold_turns
 * gathers everything between prompts and compaction markers into Turn entries, and leaves a run
 * open when its key, the position from first_seq, is in the expanded set. first_seq and last_seq
 * give each entry's span of positions.
 */
#include "workbench/transcript_entries.h"

#include <algorithm>
#include <utility>

namespace lumivore::workbench {

using lumivore_core::model::MsgKind;

namespace {

// A pair's position is its call's, or its result's for a result that has no call, and 0 when both
// are missing.
std::int64_t pair_first(const ToolPair& pair) {
  if (pair.call) return pair.call->seq;
  if (pair.result) return pair.result->seq;
  return 0;
}

TranscriptEntry single(EntryKind kind, const Message& message) {
  TranscriptEntry entry;
  entry.kind = kind;
  entry.message = message;
  return entry;
}

}  // namespace

std::int64_t first_seq(const TranscriptEntry& entry) {
  switch (entry.kind) {
    case EntryKind::Turn:
      // Recurses into the first child, so a nested turn resolves to its earliest leaf.
      return entry.children.empty() ? 0 : first_seq(entry.children.front());
    case EntryKind::Tools:
      return entry.pairs.empty() ? 0 : pair_first(entry.pairs.front());
    default:
      return entry.message.seq;
  }
}

std::int64_t last_seq(const TranscriptEntry& entry) {
  switch (entry.kind) {
    case EntryKind::Turn:
      return entry.children.empty() ? 0 : last_seq(entry.children.back());
    case EntryKind::Tools: {
      // Scans every pair, not just the last, because a late result can sit in an earlier pair: c10
      // r15 c12 gives 15.
      std::int64_t latest = 0;
      for (const ToolPair& pair : entry.pairs) {
        if (pair.call) latest = std::max(latest, pair.call->seq);
        if (pair.result) latest = std::max(latest, pair.result->seq);
      }
      return latest;
    }
    default:
      return entry.message.seq;
  }
}

std::int64_t run_key(std::span<const TranscriptEntry> run) { return run.empty() ? 0 : first_seq(run.front()); }

std::vector<TranscriptEntry> build_entries(std::span<const Message> messages, bool show_system_messages) {
  std::vector<TranscriptEntry> out;
  std::vector<ToolPair> pending;
  auto flush = [&] {
    if (pending.empty()) return;
    TranscriptEntry tools;
    tools.kind = EntryKind::Tools;
    tools.pairs = std::exchange(pending, {});
    out.push_back(std::move(tools));
  };
  for (const Message& message : messages) {
    switch (message.kind) {
      case MsgKind::User:
        flush();
        out.push_back(single(EntryKind::User, message));
        break;
      case MsgKind::Assistant:
        flush();
        out.push_back(single(EntryKind::Reply, message));
        break;
      case MsgKind::Thinking:
        flush();
        out.push_back(single(EntryKind::Thinking, message));
        break;
      case MsgKind::ToolCall:
        pending.push_back(ToolPair{message, std::nullopt});
        break;
      case MsgKind::ToolResult: {
        // Matched by position only: tool names are not reliable across agents.
        auto open = std::ranges::find_if(pending, [](const ToolPair& p) { return p.call && !p.result; });
        // The first call still waiting takes this result, so c1 c2 r3 r4 pairs 1/3 and 2/4. A
        // result with no open call stands alone as its own pair.
        if (open != pending.end()) {
          open->result = message;
        } else {
          pending.push_back(ToolPair{std::nullopt, message});
        }
        break;
      }
      case MsgKind::Meta:
        // Only the exact name compact makes a marker, and it cuts the tool group even when system
        // messages are hidden. Other meta rows are dropped unless shown, and then the group stays
        // unbroken.
        if (message.name && *message.name == "compact") {
          flush();
          out.push_back(single(EntryKind::Compaction, message));
        } else if (show_system_messages) {
          flush();
          out.push_back(single(EntryKind::System, message));
        }
        break;
    }
  }
  flush();
  return out;
}

void flush_folded_run(const ExpandedTurns& expanded, std::vector<TranscriptEntry>& run,
                      std::vector<TranscriptEntry>& out) {
  if (run.empty()) return;
  if (!expanded.empty() && expanded.contains(run_key(run))) {
    std::ranges::move(run, std::back_inserter(out));
    run.clear();
    return;
  }
  TranscriptEntry turn;
  turn.kind = EntryKind::Turn;
  turn.children = std::exchange(run, {});
  out.push_back(std::move(turn));
}

std::vector<TranscriptEntry> fold_turns(std::vector<TranscriptEntry> entries, const ExpandedTurns& expanded) {
  std::vector<TranscriptEntry> out;
  std::vector<TranscriptEntry> run;
  for (TranscriptEntry& entry : entries) {
    if (entry.kind == EntryKind::User || entry.kind == EntryKind::Compaction) {
      flush_folded_run(expanded, run, out);
      out.push_back(std::move(entry));
    } else {
      run.push_back(std::move(entry));
    }
  }
  flush_folded_run(expanded, run, out);
  return out;
}

}  // namespace lumivore::workbench
