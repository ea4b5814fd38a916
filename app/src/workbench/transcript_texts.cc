/*
 * Builds the texts that rows show from entries and messages: time labels, one-line summaries,
 * system lines, and long-text and pair blocks. Cuts go through the utf8 helpers by character, not
 * by byte, and counts are formatted with thousands separators.
 */
#include "workbench/transcript_texts.h"

#include <set>

#include "base/utf8.h"
#include "format/numbers.h"
#include "format/time_labels.h"

namespace lumivore::workbench {

namespace utf8 = lumivore_core::utf8;

namespace {

constexpr std::string_view kEllipsis = "…";

// True at the end of the text, or at any byte that is not a UTF-8 continuation byte (10xxxxxx).
bool starts_character(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// prefix_bytes gives the byte length of the first n characters, so the substring ends on a
// character boundary.
std::string cut_characters(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, utf8::prefix_bytes(text, n)));
}

}  // namespace

std::string user_time_label(std::optional<std::int64_t> ts) {
  if (!ts) return {};
  const std::string formatted = ui::format_datetime(*ts);
  // Takes bytes 11 to 18 of the formatted text; a string shorter than 19 bytes, or a cut that
  // would fall inside a character, gives an empty label.
  if (formatted.size() < 19 || !starts_character(formatted, 11) || !starts_character(formatted, 19)) return {};
  return formatted.substr(11, 8);
}

std::string_view first_content_line(std::string_view text) {
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A "\r" is dropped only when it comes before "\n"; a final line without "\n" keeps its "\r".
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    // Lines holding only white space are skipped, and the line found is returned untrimmed.
    if (!utf8::trim(line).empty()) return line;
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
}

std::string remove_all(std::string_view text, std::string_view what) {
  std::string out;
  out.reserve(text.size());
  while (true) {
    const std::size_t at = text.find(what);
    // When nothing more is found, substr(0, npos) appends the rest before returning.
    out += text.substr(0, at);
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + what.size());
  }
}

std::string thinking_summary(std::string_view text) { return remove_all(utf8::trim(first_content_line(text)), "**"); }

std::string system_line(std::string_view text) {
  const std::string_view trimmed = utf8::trim(text);
  std::string out = "· " + cut_characters(trimmed, kSystemShown);
  // The ellipsis is added only when there were more than kSystemShown characters, so exactly 400
  // characters get none.
  if (utf8::count(trimmed) > kSystemShown) out += kEllipsis;
  return out;
}

FoldSummary tools_summary(std::span<const ToolPair> pairs) {
  FoldSummary out;
  out.summary = std::to_string(pairs.size()) + " 次工具调用";
  std::set<std::string_view> seen;
  for (const ToolPair& pair : pairs) {
    // Failures are counted before the skip below, so a pair with no call, or with a repeated name,
    // still counts if its result is an error.
    if (pair.result && pair.result->is_error) ++out.failures;
    // A name already in seen adds nothing; seen holds views into the pairs' own strings.
    if (!pair.call || !pair.call->name || !seen.insert(*pair.call->name).second) continue;
    out.summary += " · ";
    out.summary += *pair.call->name;
  }
  return out;
}

FoldSummary turn_summary(std::span<const TranscriptEntry> children) {
  std::size_t replies = 0;
  std::size_t calls = 0;
  const TranscriptEntry* last_reply = nullptr;
  for (const TranscriptEntry& child : children) {
    if (child.kind == EntryKind::Reply) {
      ++replies;
      last_reply = &child;
    }
    // Calls count pairs, so a Tools child holding three pairs adds three.
    if (child.kind == EntryKind::Tools) calls += child.pairs.size();
  }
  FoldSummary out;
  if (replies > 0) out.summary = std::to_string(replies) + " 条回复";
  if (calls > 0) out.summary += (out.summary.empty() ? "" : " · ") + std::to_string(calls) + " 次工具调用";
  // With neither replies nor calls, for example only thinking, the fixed text is used.
  if (out.summary.empty()) out.summary = "思考";
  // The preview comes only from the last reply; if its first content line is blank there is no
  // preview, even when an earlier reply has text.
  if (last_reply != nullptr) {
    std::string_view line = utf8::trim(first_content_line(last_reply->message.text));
    if (!line.empty()) {
      while (line.starts_with('#')) line.remove_prefix(1);
      out.preview = remove_all(utf8::trim(line), "**");
    }
  }
  return out;
}

LongTextView long_text_view(std::string_view text, bool error, const std::string* full) {
  LongTextView out;
  out.error = error;
  // An empty full text counts as none here: the code falls through to the cut text below and, for
  // a text ending in "…", sets missing.
  if (full != nullptr && !full->empty()) {
    const std::size_t n = utf8::count(*full);
    // The cut is at kFullTextShown characters: 60,001 characters show 60,000, and the caption
    // names both counts.
    const std::string_view shown = n <= kFullTextShown
                                       ? std::string_view(*full)
                                       : std::string_view(*full).substr(0, utf8::prefix_bytes(*full, kFullTextShown));
    out.shown = std::string(utf8::trim_end(shown));
    out.caption = n <= kFullTextShown
                      ? "完整内容 · " + ui::format_thousands(static_cast<std::int64_t>(n)) + " 字 ·"
                      : "完整内容 · " + ui::format_thousands(static_cast<std::int64_t>(n)) + " 字，只显示前 " +
                            ui::format_thousands(static_cast<std::int64_t>(kFullTextShown)) + " 字 ·";
    out.copy = true;
    return out;
  }
  out.shown = std::string(utf8::trim_end(text));
  // Only a text ending in "…" can be loaded. A null full means load is offered; a full text that
  // is present but empty means missing.
  if (text.ends_with(kEllipsis)) {
    out.missing = full != nullptr;
    out.load = !out.missing;
  }
  return out;
}

PairBlock pair_block(const ToolPair& pair) {
  PairBlock out;
  if (pair.call) {
    out.has_call = true;
    out.name = pair.call->name.value_or("");
    out.summary = pair.call->text;
    out.call_seq = pair.call->seq;
    // The body appears only when detail is more than 20 bytes longer than the call text: 27 bytes
    // against 7 gives none, 28 gives a body.
    if (pair.call->detail && pair.call->detail->size() > pair.call->text.size() + 20) out.body = *pair.call->detail;
  }
  if (pair.result) {
    out.result_seq = pair.result->seq;
    out.result_error = pair.result->is_error;
    // A result holding only white space gives no result block.
    if (!utf8::trim(pair.result->text).empty()) out.result = pair.result->text;
  }
  return out;
}

}  // namespace lumivore::workbench
