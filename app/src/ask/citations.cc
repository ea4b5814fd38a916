/*
 * Turns bracketed source numbers in a model's answer into cite links and reads those links back.
 * rewrite_citations walks the text line by line, flipping a fenced state at each ``` line and
 * copying fenced lines unchanged; other lines go to rewrite_line, which skips inline code between
 * backticks and passes each "[...]" not followed by "(" to group_links. A group becomes links only
 * when it holds nothing but digits and separators and every piece is a listed number; otherwise it
 * is copied as written. answer_cites, ask_cited_sources and shown_sources then find sources by
 * searching for "(cite:n)", and cited_key maps a clicked link back to a session key.
 */
#include "ask/citations.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"

namespace lumivore::ask {
namespace {

constexpr std::string_view kFullWidthComma = "\xEF\xBC\x8C";    // U+FF0C
constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";  // U+3001

// The byte length of the separator at the start of `text`, 0 when none.
std::size_t separator_at(std::string_view text) {
  if (text.empty()) return 0;
  // Among blanks only the ASCII space counts; a tab ends no piece and, in a group, makes it no
  // citation.
  if (text[0] == ',' || text[0] == ' ') return 1;
  if (text.starts_with(kFullWidthComma)) return kFullWidthComma.size();
  if (text.starts_with(kIdeographicComma)) return kIdeographicComma.size();
  return 0;
}

// An optional "+", then ASCII digits that fit 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view piece) {
  // A single leading "+" is dropped, so "+" alone becomes empty and fails. from_chars on an
  // unsigned type takes no "-", and the end check rejects trailing text, so "1a" and "-1" both
  // fail, as does a value past 64 bits.
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

// The pieces between separators, empty ones skipped.
std::vector<std::string_view> pieces_of(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // For "1, 3": the comma ends the piece "1", the space right after it finds start equal to at and
  // adds no empty piece, and "3" is added after the loop, giving {"1", "3"}.
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t sep = separator_at(text.substr(at)); sep != 0) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      at += sep;
      start = at;
    } else {
      ++at;
    }
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

// Digits and the four separators only.
bool group_characters(std::string_view content) {
  // No "+" is allowed here, so "[+1]" stays as written although parse_number would read it; empty
  // content passes here and fails later because its group is empty.
  for (std::size_t at = 0; at < content.size();) {
    if (content[at] >= '0' && content[at] <= '9') {
      ++at;
    } else if (const std::size_t sep = separator_at(content.substr(at)); sep != 0) {
      at += sep;
    } else {
      return false;
    }
  }
  return true;
}

std::string cite_link(std::uint64_t n) {
  const std::string number = std::to_string(n);
  return "[[" + number + "]](cite:" + number + ")";
}

// The links of the group between the brackets, or none when it is no
// citation of listed sources.
std::optional<std::string> group_links(std::string_view content, std::span<const std::uint64_t> numbers) {
  if (!group_characters(content)) return std::nullopt;
  const std::vector<std::string_view> pieces = pieces_of(content);
  const std::vector<std::uint64_t> group = ask_text_split_pieces(content);
  // A number past 64 bits ends the parse early: the group is left as written
  // rather than linked in part.
  if (group.empty() || group.size() != pieces.size()) return std::nullopt;
  std::string links;
  // One unlisted number leaves the whole group as written. A repeated listed number gets a link
  // each time, so "[1,1]" becomes two links.
  for (const std::uint64_t n : group) {
    if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) return std::nullopt;
    links += cite_link(n);
  }
  return links;
}

bool is_fence(std::string_view line) { return lumivore_core::utf8::trim_start(line).starts_with("```"); }

void rewrite_line(std::string_view line, std::span<const std::uint64_t> numbers, std::string& out) {
  // The code flag lives for one line only, so an unmatched backtick leaves the rest of its line
  // untouched but not the next line. The backtick itself is copied.
  bool code = false;
  for (std::size_t at = 0; at < line.size();) {
    const char c = line[at];
    if (c == '`') code = !code;
    if (code || c != '[') {
      out += c;
      ++at;
      continue;
    }
    // The first "]" closes the group; a "(" right after it marks a Markdown link such as
    // "[text](url)", which is left alone. When no group is made, only the "[" is copied and the
    // scan resumes at the next byte, so a later "[" inside it can still open a group.
    const std::size_t close = line.find(']', at + 1);
    if (close != std::string_view::npos && (close + 1 == line.size() || line[close + 1] != '(')) {
      if (auto links = group_links(line.substr(at + 1, close - at - 1), numbers)) {
        out += *links;
        at = close + 1;
        continue;
      }
    }
    out += '[';
    ++at;
  }
}

}  // namespace

// Returns the numbers read before the first bad piece: "1, x, 3" gives {1}.
std::vector<std::uint64_t> ask_text_split_pieces(std::string_view text) {
  std::vector<std::uint64_t> numbers;
  for (const std::string_view piece : pieces_of(text)) {
    const std::optional<std::uint64_t> n = parse_number(piece);
    if (!n) break;
    numbers.push_back(*n);
  }
  return numbers;
}

std::string rewrite_citations(std::string_view text, std::span<const Source> sources) {
  // With no sources nothing can be linked, and the text comes back unchanged.
  if (sources.empty()) return std::string(text);
  std::vector<std::uint64_t> numbers;
  numbers.reserve(sources.size());
  for (const Source& s : sources) numbers.push_back(s.n);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  bool fenced = false;
  std::size_t start = 0;
  // A line without a following line feed runs to the end of the text. The line feed is added back
  // only between lines, so a trailing one survives as an empty last line; a carriage return stays
  // part of its line.
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (is_fence(line)) {
      fenced = !fenced;
      out += line;
    } else if (fenced) {
      out += line;
    } else {
      rewrite_line(line, numbers, out);
    }
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

bool answer_cites(std::string_view text, std::uint64_t n) {
  // The closing parenthesis keeps source 1 from matching "(cite:12)".
  return text.find("(cite:" + std::to_string(n) + ")") != std::string_view::npos;
}

std::vector<Source> ask_cited_sources(std::span<const Source> sources, std::string_view text) {
  std::vector<Source> cited;
  for (const Source& s : sources) {
    if (answer_cites(text, s.n)) cited.push_back(s);
  }
  return cited;
}

std::vector<Source> shown_sources(std::span<const Source> sources, std::string_view rewritten) {
  std::vector<Source> cited = ask_cited_sources(sources, rewritten);
  // When the answer links none of the sources, all of them are shown.
  if (cited.empty()) return {sources.begin(), sources.end()};
  return cited;
}

std::vector<std::pair<std::uint64_t, std::string>> ask_source_titles(std::span<const Source> sources) {
  std::vector<std::pair<std::uint64_t, std::string>> titles;
  titles.reserve(sources.size());
  for (const Source& s : sources) titles.emplace_back(s.n, s.title);
  return titles;
}

std::vector<char32_t> ask_text_chars(std::string_view text) {
  const std::string valid = lumivore_core::utf8::lossy(text);
  std::vector<char32_t> chars;
  chars.reserve(valid.size());
  for (std::size_t at = 0; at < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[at]);
    // The length comes from the lead byte alone, so the loop counts on lossy having left
    // well-formed UTF-8. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(valid[at + k]) & 0x3F);
    chars.push_back(c);
    at += len;
  }
  return chars;
}

std::optional<std::string> cited_key(std::span<const Source> sources, std::string_view url) {
  constexpr std::string_view kScheme = "cite:";
  // "cite:" with nothing after it fails the size check; the number may carry one "+", and the
  // first source with that number gives the key.
  if (url.size() <= kScheme.size() || !url.starts_with(kScheme)) return std::nullopt;
  const std::optional<std::uint64_t> n = parse_number(url.substr(kScheme.size()));
  if (!n) return std::nullopt;
  for (const Source& s : sources) {
    if (s.n == *n) return s.key;
  }
  return std::nullopt;
}

}  // namespace lumivore::ask
