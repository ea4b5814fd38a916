// What one transcript row shows, as text: the prompt's time, the one-line
// summaries of thinking, tool groups and folded turns, a system line, and
// the tool pair and long-text blocks of an opened group. Pure functions
// over the entries; the model hands them to the view row by row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "workbench/transcript_entries.h"

namespace lumivore::workbench {

// The most of a full text a block lays out.
inline constexpr std::size_t kFullTextShown = 60000;
// The most of a system message's trimmed text shown before "…".
inline constexpr std::size_t kSystemShown = 400;

// "HH:MM:SS" of the prompt's time; empty without one, or when the cut
// would split a character.
std::string user_time_label(std::optional<std::int64_t> ts);

// The first line with something besides white space, untrimmed; lines
// break at "\n" with a "\r" before it dropped. Empty when there is none.
std::string_view first_content_line(std::string_view text);

// Every occurrence of `what` taken out.
std::string remove_all(std::string_view text, std::string_view what);

// The thinking header's text: the first content line, trimmed, "**" out.
std::string thinking_summary(std::string_view text);

// "· {}": the trimmed text, cut at 400 characters with "…".
std::string system_line(std::string_view text);

struct FoldSummary {
  std::string summary;
  std::optional<std::string> preview;
  int failures = 0;
};

// "{} 次工具调用 · names" with the distinct call names in pair order, and
// the failed results.
FoldSummary tools_summary(std::span<const ToolPair> pairs);

// "{} 条回复 · {} 次工具调用", "思考" when both are none; the preview from
// the last reply alone, its heading marks and "**" removed.
FoldSummary turn_summary(std::span<const TranscriptEntry> children);

// A long text as its block shows it. `full` is the looked-up full text:
// null before a lookup, empty after one that found nothing.
struct LongTextView {
  std::string shown;    // trailing white space removed
  bool error = false;   // drawn in danger
  std::string caption;  // before "复制全文", only with a full text
  bool copy = false;    // "复制全文"
  bool load = false;    // "显示完整内容"
  bool missing = false;  // the lookup found nothing
};
LongTextView long_text_view(std::string_view text, bool error, const std::string* full);

// One entry of an opened tool group.
struct PairBlock {
  bool has_call = false;
  std::string name;
  std::string summary;
  std::optional<std::string> body;    // the call's input, only when it adds to the summary
  std::optional<std::string> result;  // only when not blank
  bool result_error = false;
  std::int64_t call_seq = 0;
  std::int64_t result_seq = 0;
};
PairBlock pair_block(const ToolPair& pair);

}  // namespace lumivore::workbench
