/*
 * Pulls the user's own request out of the text Codex records for a user message. clean_prompt
 * first looks for a request header and, if one is found, returns the trimmed text after its last
 * occurrence with nothing stripped or replaced. Otherwise it skips leading blocks in turn: each
 * <tag>...</tag> up to the first matching close, and each AGENTS.md instructions block up to
 * </INSTRUCTIONS>. It then turns image blocks in the rest into "[image]". A leading answer block
 * is handed to answers, which renders its JSON array instead, and an unclosed leading block yields
 * no request at all.
 */
#include "adapters/codex_prompt.h"

#include <array>

#include "base/json.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::codex {
namespace {

constexpr std::string_view kAnswerTag = "send_user_message_question_reply";
constexpr std::string_view kAnswerClose = "</send_user_message_question_reply>";
constexpr std::string_view kInstructionsClose = "</INSTRUCTIONS>";
constexpr std::string_view kImageOpen = "<image ";
constexpr std::string_view kImageClose = "</image>";

// An empty remainder maps to nullopt, so a message that is blank after trimming counts as having
// no request.
std::optional<std::string> non_empty(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

// ASCII only and case-sensitive, so a closing tag must repeat the opening name exactly:
// "<Env>x</env>" finds no close and gives no request.
bool is_tag_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The questions and answers of a wrapped reply, each question quoted above
// its answer.
std::optional<std::string> answers(std::string_view s) {
  // The first '>' ends the opening tag, attributes included (as in id="7"). The text up to the
  // closing tag, or to the end when the close is missing, is what gets parsed as JSON.
  const auto gt = s.find('>');
  if (gt == std::string_view::npos) return std::nullopt;
  s.remove_prefix(gt + 1);
  s = utf8::trim(s.substr(0, s.find(kAnswerClose)));
  Result<json::Json> parsed = json::parse(s);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::string out;
  bool any = false;
  // Items without a string "answer" are skipped, non-objects included, and a non-string question
  // is left out. For example [{"question":"Q1","answer":"A1"},{"answer":"A2"}] gives ">
  // Q1\n\nA1\n\nA2".
  for (const json::Json& item : *parsed) {
    const std::optional<std::string> answer = json::get_string(item, "answer");
    if (!answer) continue;
    if (any) out += "\n\n";
    any = true;
    if (auto question = json::get_string(item, "question")) out.append("> ").append(*question).append("\n\n");
    out += *answer;
  }
  if (!any) return std::nullopt;
  return out;
}

// The space in "<image " is required, so "<imagex>" is left alone. An opening tag with no later
// "</image>" ends the scan, and that opening and everything after it are copied unchanged.
std::string replace_images(std::string_view s) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const auto open = s.find(kImageOpen, pos);
    if (open == std::string_view::npos) break;
    const auto close = s.find(kImageClose, open + kImageOpen.size());
    if (close == std::string_view::npos) break;
    out.append(s.substr(pos, open - pos)).append("[image]");
    pos = close + kImageClose.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace

std::optional<std::string> clean_prompt(std::string_view text) {
  // The long header is tried first, so its last occurrence wins even over a later short header,
  // whose text then stays part of the request.
  static constexpr std::array<std::string_view, 2> kHeaders = {"## My request for Codex:", "## My request:"};
  for (std::string_view header : kHeaders) {
    if (const auto at = text.rfind(header); at != std::string_view::npos)
      return non_empty(utf8::trim(text.substr(at + header.size())));
  }

  std::string_view s = utf8::trim_start(text);
  while (!s.empty()) {
    if (s.front() == '<') {
      std::size_t end = 1;
      while (end < s.size() && is_tag_char(s[end])) ++end;
      const std::string_view tag = s.substr(1, end - 1);
      // A '<' followed by no tag character, such as "< not" or "</x>", is ordinary text: stripping
      // stops and the text is kept from that '<'.
      if (tag.empty()) break;
      // An answer block counts only as a leading block; its rendering is the whole result, and any
      // text after the block is dropped.
      if (tag == kAnswerTag) return answers(s);
      std::string close;
      close.reserve(tag.size() + 3);
      close.append("</").append(tag).append(">");
      const auto at = s.find(close);
      // A leading block without its close gives no request, even when text follows the opening
      // tag.
      if (at == std::string_view::npos) return std::nullopt;
      s = utf8::trim_start(s.substr(at + close.size()));
    } else if (s.starts_with("# AGENTS.md instructions") || s.starts_with("## AGENTS.md instructions")) {
      const auto at = s.find(kInstructionsClose);
      if (at == std::string_view::npos) return std::nullopt;
      s = utf8::trim_start(s.substr(at + kInstructionsClose.size()));
    } else {
      break;
    }
  }
  const std::string request = replace_images(utf8::trim(s));
  return non_empty(utf8::trim(request));
}

}  // namespace lumivore_core::adapters::codex
