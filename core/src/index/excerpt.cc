#include "index/excerpt.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace lumivore_core::index {
namespace {

constexpr std::size_t kContext = 40;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The start of the `n`-th character before `end`, or 0.
std::size_t back_chars(std::string_view text, std::size_t end, std::size_t n) {
  std::size_t at = end;
  while (n > 0 && at > 0) {
    --at;
    while (at > 0 && is_continuation(static_cast<unsigned char>(text[at]))) --at;
    --n;
  }
  return at;
}

// The end of the `n`-th character after `begin`, or the text's end.
std::size_t forward_chars(std::string_view text, std::size_t begin, std::size_t n) {
  std::size_t at = begin;
  while (n > 0 && at < text.size()) {
    ++at;
    while (at < text.size() && is_continuation(static_cast<unsigned char>(text[at]))) ++at;
    --n;
  }
  return at;
}

void append_flat(std::string& out, std::string_view piece) {
  for (const char c : piece) out += (c == '\n' || c == '\r') ? ' ' : c;
}

}  // namespace

ExcerptFinder::ExcerptFinder(const std::vector<std::string_view>& terms) {
  // Texts in the index are valid UTF-8, but a finder must not fail on one
  // that is not: such bytes never match.
  constexpr std::uint32_t kOptions = PCRE2_LITERAL | PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  for (const std::string_view term : terms) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2::Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(term.data()), term.size(), kOptions, &error,
                                   &offset, nullptr));
    if (!code) continue;
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    terms_.push_back(std::move(code));
  }
  data_.reset(pcre2_match_data_create(1, nullptr));
}

std::string ExcerptFinder::excerpt(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = text.size();
  if (data_) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_.get());
    for (const pcre2::Code& term : terms_) {
      if (pcre2_match(term.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data_.get(),
                      nullptr) < 0) {
        continue;
      }
      // The earliest match; at one place, the longest.
      if (ov[0] < begin || (ov[0] == begin && ov[1] > end)) {
        begin = ov[0];
        end = ov[1];
      }
    }
  }

  std::string out;
  if (begin == text.size()) {
    // Found by the index but not here (a LIKE wildcard): the text's start.
    const std::size_t cut = forward_chars(text, 0, 2 * kContext);
    append_flat(out, text.substr(0, cut));
    if (cut < text.size()) out += "…";
    return out;
  }
  const std::size_t from = back_chars(text, begin, kContext);
  const std::size_t to = forward_chars(text, end, kContext);
  out.reserve(to - from + 12);
  if (from > 0) out += "…";
  append_flat(out, text.substr(from, begin - from));
  out += "«";
  append_flat(out, text.substr(begin, end - begin));
  out += "»";
  append_flat(out, text.substr(end, to - end));
  if (to < text.size()) out += "…";
  return out;
}

}  // namespace lumivore_core::index
