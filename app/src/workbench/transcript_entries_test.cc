/*
 * Tests entry building and turn folding through a compact notation. Messages are parsed from words
 * such as c3 or m2:compact. Entries are printed back as letters, bracketed call/result pairs with
 * - for a missing half, and braced turns. Table cases cover pairing by position, what breaks a
 * tool group, the system switch and folding. Further tests check the positions of empty and nested
 * entries, and flushing a run directly.
 */
#include "workbench/transcript_entries.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lumivore::workbench {
namespace {

using lumivore_core::model::MsgKind;

// "u1 a2 t3 c4 r5 m6 m7:compact": kind letter, position, optional meta name.
std::vector<Message> messages(const std::string& text) {
  std::vector<Message> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    Message m;
    const auto colon = word.find(':');
    // The digits run from after the kind letter up to the colon, so m7:compact gives position 7
    // and the name compact. std::stoll throws on a word with no digits.
    m.seq = std::stoll(word.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
    if (colon != std::string::npos) m.name = word.substr(colon + 1);
    switch (word[0]) {
      case 'u': m.kind = MsgKind::User; break;
      case 'a': m.kind = MsgKind::Assistant; break;
      case 't': m.kind = MsgKind::Thinking; break;
      case 'c': m.kind = MsgKind::ToolCall; break;
      case 'r': m.kind = MsgKind::ToolResult; break;
      default: m.kind = MsgKind::Meta; break;
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::string half(const std::optional<Message>& m) { return m ? std::to_string(m->seq) : "-"; }

std::string print(const TranscriptEntry& e) {
  const std::string seq = std::to_string(e.message.seq);
  switch (e.kind) {
    case EntryKind::User: return "U" + seq;
    case EntryKind::Reply: return "A" + seq;
    case EntryKind::Thinking: return "T" + seq;
    case EntryKind::System: return "S" + seq;
    case EntryKind::Compaction: return "K" + seq;
    case EntryKind::Tools: {
      std::string s = "[";
      // s.size() > 1 means something already follows the opening bracket, so the separator goes
      // only between pairs.
      for (const ToolPair& p : e.pairs) s += (s.size() > 1 ? " " : "") + half(p.call) + "/" + half(p.result);
      return s + "]";
    }
    case EntryKind::Turn: {
      std::string s = "{";
      for (const TranscriptEntry& c : e.children) s += (s.size() > 1 ? " " : "") + print(c);
      return s + "}";
    }
  }
  return "?";
}

std::string print(const std::vector<TranscriptEntry>& entries) {
  std::string s;
  for (const TranscriptEntry& e : entries) s += (s.empty() ? "" : " ") + print(e);
  return s;
}

struct Case {
  const char* input;
  bool system;
  bool mine_only;
  ExpandedTurns expanded;
  const char* expected;
};

TEST(TranscriptEntries, BuildsAndFolds) {
  // In mine-only mode, u1 a2 c3 r4 a5 u6 a7 folds positions 2 to 5 into one turn between U1 and
  // U6. Key 4 opens the second run of u1 a2 u3 a4, and key 2 opens a run led by a result with no
  // call.
  const Case cases[] = {
      {"", false, false, {}, ""},
      {"", true, true, {}, ""},
      {"c1 c2 r3 r4", false, false, {}, "[1/3 2/4]"},
      {"r1 c2 r3", false, false, {}, "[-/1 2/3]"},
      {"c1 r2 r3", false, false, {}, "[1/2 -/3]"},
      {"c1 u2", false, false, {}, "[1/-] U2"},
      {"c1 m2 c3", false, false, {}, "[1/- 3/-]"},
      {"c1 m2 c3", true, false, {}, "[1/-] S2 [3/-]"},
      {"c1 m2:compact c3", false, false, {}, "[1/-] K2 [3/-]"},
      {"c1 m2:compact c3", true, false, {}, "[1/-] K2 [3/-]"},
      {"c1 m2:Compact c3", false, false, {}, "[1/- 3/-]"},
      {"u1 a2 t3 m4", true, false, {}, "U1 A2 T3 S4"},
      {"u1 a2 c3 r4 a5 u6 a7", false, true, {}, "U1 {A2 [3/4] A5} U6 {A7}"},
      {"a1 u2 a3", false, true, {}, "{A1} U2 {A3}"},
      {"u1 a2 u3 a4", false, true, {4}, "U1 {A2} U3 A4"},
      {"u1 a2 m3:compact a4", false, true, {}, "U1 {A2} K3 {A4}"},
      // A turn's key is its first pair's call, else its result.
      {"u1 r2 c3", false, true, {2}, "U1 [-/2 3/-]"},
  };
  for (const Case& c : cases) {
    std::vector<TranscriptEntry> entries = build_entries(messages(c.input), c.system);
    if (c.mine_only) entries = fold_turns(std::move(entries), c.expanded);
    EXPECT_EQ(print(entries), c.expected) << c.input;
  }
}

TEST(TranscriptEntries, PositionsOfEmptyAndNestedEntries) {
  TranscriptEntry empty_turn;
  empty_turn.kind = EntryKind::Turn;
  TranscriptEntry no_pairs;
  no_pairs.kind = EntryKind::Tools;
  TranscriptEntry no_half = no_pairs;
  no_half.pairs.push_back(ToolPair{});
  // An empty turn, a Tools entry with no pairs and one whose only pair is empty all fall back to 0
  // at both ends.
  for (const TranscriptEntry* e : {&empty_turn, &no_pairs, &no_half}) {
    EXPECT_EQ(first_seq(*e), 0);
    EXPECT_EQ(last_seq(*e), 0);
  }
  EXPECT_EQ(run_key({}), 0);

  const auto tools = build_entries(messages("c10 r15 c12"), false);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(first_seq(tools[0]), 10);
  EXPECT_EQ(last_seq(tools[0]), 15);  // the last pair holds only the call at 12
  const auto call_result = build_entries(messages("c1 c2 r3"), false);
  // r3 pairs with the first call, so the largest position, 3, comes from the first pair.
  EXPECT_EQ(last_seq(call_result[0]), 3);

  // A turn in a turn follows the last entry at each level.
  TranscriptEntry inner = empty_turn;
  inner.children = build_entries(messages("a4 c5 r9"), false);
  TranscriptEntry outer = empty_turn;
  outer.children = build_entries(messages("a2"), false);
  outer.children.push_back(inner);
  // outer holds A2 and then a turn of A4 and [5/9], so its first position comes from A2 and its
  // last descends into the inner turn's tools.
  EXPECT_EQ(first_seq(outer), 2);
  EXPECT_EQ(last_seq(outer), 9);
}

TEST(TranscriptEntries, FlushingARun) {
  std::vector<TranscriptEntry> out;
  std::vector<TranscriptEntry> run;
  flush_folded_run({}, run, out);
  EXPECT_TRUE(out.empty());

  run = build_entries(messages("a3 t4"), false);
  // Key 3 is the run's first position, so the run counts as opened and its entries land in out
  // without a turn around them.
  flush_folded_run({3}, run, out);
  EXPECT_EQ(print(out), "A3 T4");
  EXPECT_TRUE(run.empty());

  run = build_entries(messages("a7"), false);
  // Key 7 is not in the set, so even a lone entry becomes a turn, appended after the earlier
  // entries.
  flush_folded_run({3}, run, out);
  EXPECT_EQ(print(out), "A3 T4 {A7}");
  EXPECT_TRUE(run.empty());
}

}  // namespace
}  // namespace lumivore::workbench
