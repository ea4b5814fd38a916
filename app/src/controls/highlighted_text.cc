#include "controls/highlighted_text.h"

#include <QChar>

#include <algorithm>
#include <optional>

#include "base/utf8.h"

namespace lumivore::controls {
namespace {

constexpr std::string_view kOpen = "\u00ab";
constexpr std::string_view kClose = "\u00bb";

// The code point starting at `at` and its length in bytes; a byte that
// starts no valid sequence counts as one character of its own.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
  if (len == 0 || at + len > s.size()) return {0xFFFD, 1};
  char32_t cp = len == 1 ? b : b & (0x7f >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(s[at + i]);
    if ((c >> 6) != 0x2) return {0xFFFD, 1};
    cp = (cp << 6) | (c & 0x3f);
  }
  return {cp, len};
}

std::size_t utf8_length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Lower-cased character by character; with `keep_lengths`, none when some
// character changes its UTF-8 length, since offsets would then shift (and
// could split a character) even where the total length happens to stay the
// same. An invalid byte is kept as it is.
std::optional<std::string> lower(std::string_view s, bool keep_lengths) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    const auto [cp, len] = decode(s, at);
    if (cp == 0xFFFD && len == 1 && static_cast<unsigned char>(s[at]) >= 0x80) {
      out += s[at];
    } else {
      const char32_t lowered = QChar::toLower(cp);
      if (keep_lengths && utf8_length(lowered) != len) return std::nullopt;
      lumivore_core::utf8::append(out, lowered);
    }
    at += len;
  }
  return out;
}

}  // namespace

HighlightedText highlighted_text(std::string_view text, std::string_view query) {
  HighlightedText out;
  out.text.reserve(text.size());
  std::optional<std::size_t> open;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(kOpen)) {
      open = out.text.size();
      at += kOpen.size();
    } else if (text.substr(at).starts_with(kClose)) {
      if (open) out.ranges.emplace_back(*open, out.text.size());
      open.reset();
      at += kClose.size();
    } else {
      out.text += text[at++];
    }
  }

  if (out.ranges.empty() && !out.text.empty() && !query.empty()) {
    if (const std::optional<std::string> shown = lower(out.text, true)) {
      for (std::string_view word : lumivore_core::utf8::split_white_space(query)) {
        const std::string needle = *lower(word, false);
        for (std::size_t from = 0; (from = shown->find(needle, from)) != std::string::npos; from += needle.size())
          out.ranges.emplace_back(from, from + needle.size());
      }
    }
  }

  std::sort(out.ranges.begin(), out.ranges.end());
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  for (const auto& range : out.ranges) {
    if (!kept.empty() && range.first < kept.back().second) continue;
    kept.push_back(range);
  }
  // An empty marked pair highlights nothing.
  std::erase_if(kept, [](const auto& r) { return r.first == r.second; });
  out.ranges = std::move(kept);
  return out;
}

}  // namespace lumivore::controls
