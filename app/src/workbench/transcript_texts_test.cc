/*
 * Unit tests of the text functions, each fed hand-built messages and entries. They cover time
 * labels, first content lines, thinking and system lines, tool and turn summaries, long-text views
 * and pair blocks. The expected strings fix the exact formats, including the cuts at 400 and
 * 60,000 characters and the 20-byte threshold for a call body.
 */
#include "workbench/transcript_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/time_labels.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::model::MsgKind;

// These messages carry no error flag; tests that need one set is_error afterwards.
Message msg(MsgKind kind, std::int64_t seq, std::string text = {}, std::optional<std::string> name = {}) {
  Message m;
  m.kind = kind;
  m.seq = seq;
  m.text = std::move(text);
  m.name = std::move(name);
  return m;
}

// A call with text "x" and no result; every such pair has seq 1, which the summaries never read.
ToolPair call_only(std::string name) { return {msg(MsgKind::ToolCall, 1, "x", std::move(name)), std::nullopt}; }

TEST(TranscriptTexts, UserTimeIsTheClockPartOrNothing) {
  EXPECT_EQ(user_time_label(std::nullopt), "");
  // The expected label is taken from format_datetime's own bytes 11 to 18, so the test does not
  // fix any particular clock text, only its place and length.
  const std::int64_t ts = 1704067200000 + 3'723'000;
  EXPECT_EQ(user_time_label(ts), ui::format_datetime(ts).substr(11, 8));
  EXPECT_EQ(user_time_label(ts).size(), 8u);
}

TEST(TranscriptTexts, FirstContentLine) {
  struct Case {
    std::string text;
    std::string line;
  };
  // Covers empty input, lines of only white space with "\r", a padded line kept as it is, a "\r"
  // dropped before "\n", and leading spaces kept.
  const Case cases[] = {
      {"", ""},         {"\n \r\n\t", ""},       {"\n  **plan**  \r\nrest", "  **plan**  "},
      {"one", "one"},   {"a\r\nb", "a"},         {" \r\n x", " x"},
  };
  for (const Case& c : cases) EXPECT_EQ(first_content_line(c.text), c.line) << c.text;
}

TEST(TranscriptTexts, ThinkingSummary) {
  EXPECT_EQ(thinking_summary("\n  \n"), "");
  EXPECT_EQ(thinking_summary("\n**Planning**\nmore"), "Planning");
  EXPECT_EQ(thinking_summary("  a **b** c  "), "a b c");
}

TEST(TranscriptTexts, SystemLineCutsAfterFourHundredCharacters) {
  std::string exact;
  // Each "字" is three bytes, so 400 of them pass only if the cut goes by characters; one more
  // character brings the ellipsis.
  for (int i = 0; i < 400; ++i) exact += "字";
  EXPECT_EQ(system_line("  " + exact + "\n"), "· " + exact);
  EXPECT_EQ(system_line(exact + "x"), "· " + exact + "…");
}

TEST(TranscriptTexts, ToolGroupSummary) {
  // Bash is called twice but named once; only the first pair's error result counts as a failure.
  ToolPair failed{msg(MsgKind::ToolCall, 1, "ls", "Bash"), msg(MsgKind::ToolResult, 2, "no")};
  failed.result->is_error = true;
  const ToolPair ok{msg(MsgKind::ToolCall, 3, "cat", "Bash"), msg(MsgKind::ToolResult, 4, "x")};
  const std::vector<ToolPair> same = {failed, ok, call_only("Read")};
  const FoldSummary s = tools_summary(same);
  EXPECT_EQ(s.summary, "3 次工具调用 · Bash · Read");
  EXPECT_EQ(s.failures, 1);
  EXPECT_FALSE(s.preview);
  // A pair with only a result still counts as one call, with no name and no failure.
  const std::vector<ToolPair> result_only = {{std::nullopt, msg(MsgKind::ToolResult, 5, "r")}};
  EXPECT_EQ(tools_summary(result_only).summary, "1 次工具调用");
  EXPECT_EQ(tools_summary(result_only).failures, 0);
}

// An entry with only its kind and message text set.
TranscriptEntry entry(EntryKind kind, std::string text = {}) {
  TranscriptEntry e;
  e.kind = kind;
  e.message.text = std::move(text);
  return e;
}

TEST(TranscriptTexts, TurnSummaryAndPreview) {
  const std::vector<TranscriptEntry> thinking = {entry(EntryKind::Thinking, "hmm")};
  EXPECT_EQ(turn_summary(thinking).summary, "思考");
  EXPECT_FALSE(turn_summary(thinking).preview);

  TranscriptEntry tools = entry(EntryKind::Tools);
  tools.pairs = {call_only("A"), call_only("B"), call_only("C")};
  // Three pairs in the Tools child count as three calls; the preview comes from the last reply,
  // with "##" and "**" stripped.
  const std::vector<TranscriptEntry> both = {entry(EntryKind::Reply, "first"), tools,
                                             entry(EntryKind::Reply, "\n## **Done** here\nbody")};
  const FoldSummary s = turn_summary(both);
  EXPECT_EQ(s.summary, "2 条回复 · 3 次工具调用");
  EXPECT_EQ(s.preview, "Done here");
  EXPECT_EQ(s.failures, 0);

  const std::vector<TranscriptEntry> one = {entry(EntryKind::Reply, "ok")};
  EXPECT_EQ(turn_summary(one).summary, "1 条回复");
  // Only the last reply gives the preview.
  const std::vector<TranscriptEntry> blank_last = {entry(EntryKind::Reply, "earlier"), entry(EntryKind::Reply, " \n")};
  EXPECT_FALSE(turn_summary(blank_last).preview);
}

std::string chars(std::size_t n) { return std::string(n, 'a'); }

TEST(TranscriptTexts, LongTextBlock) {
  struct Case {
    std::string text;
    bool has_full;
    std::string full;
    std::string shown;
    std::string caption;
    bool copy, load, missing;
  };
  // Each case gives the text, whether a full text exists and what it is, then the expected view;
  // error is always passed as true and must come through unchanged.
  const Case cases[] = {
      {"plain", false, "", "plain", "", false, false, false},
      {"cut…", false, "", "cut…", "", false, true, false},
      {"cut…", true, "", "cut…", "", false, false, true},
      {"done", true, "", "done", "", false, false, false},  // nothing to load for a whole text
      {"cut…", true, chars(59'999), chars(59'999), "完整内容 · 59,999 字 ·", true, false, false},
      {"cut…", true, chars(60'000), chars(60'000), "完整内容 · 60,000 字 ·", true, false, false},
      {"cut…", true, chars(60'001), chars(60'000), "完整内容 · 60,001 字，只显示前 60,000 字 ·", true, false, false},
      {"tail  \n", false, "", "tail", "", false, false, false},
  };
  for (const Case& c : cases) {
    const LongTextView v = long_text_view(c.text, true, c.has_full ? &c.full : nullptr);
    EXPECT_EQ(v.shown, c.shown) << c.caption;
    EXPECT_EQ(v.caption, c.caption);
    EXPECT_EQ(v.copy, c.copy) << c.text;
    EXPECT_EQ(v.load, c.load) << c.text;
    EXPECT_EQ(v.missing, c.missing) << c.text;
    EXPECT_TRUE(v.error);
  }
}

TEST(TranscriptTexts, PairBlockShowsOnlyWhatAdds) {
  struct Case {
    std::size_t extra;  // body bytes beyond the summary
    bool body;
  };
  // 20 extra bytes are not enough for a body and 21 are, matching the strict greater-than in
  // pair_block.
  for (const Case c : {Case{20, false}, Case{21, true}}) {
    ToolPair pair{msg(MsgKind::ToolCall, 7, "summary", "Edit"), std::nullopt};
    pair.call->detail = std::string(7 + c.extra, 'b');
    const PairBlock block = pair_block(pair);
    EXPECT_TRUE(block.has_call);
    EXPECT_EQ(block.name, "Edit");
    EXPECT_EQ(block.body.has_value(), c.body) << c.extra;
  }
  // A result holding only white space gives no result block, and without a call has_call stays
  // false.
  ToolPair blank{std::nullopt, msg(MsgKind::ToolResult, 8, " \n\t ")};
  const PairBlock b = pair_block(blank);
  EXPECT_FALSE(b.has_call);
  EXPECT_FALSE(b.result);
  ToolPair failed{std::nullopt, msg(MsgKind::ToolResult, 9, "boom")};
  failed.result->is_error = true;
  // The error flag is carried over even though the block has no call.
  EXPECT_TRUE(pair_block(failed).result_error);
  EXPECT_EQ(pair_block(failed).result, "boom");
}

}  // namespace
}  // namespace lumivore::workbench
