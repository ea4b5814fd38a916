// Rewrites bold spans in two PCRE2 substitution passes, first moving trailing punctuation out
// after the closing marker, then leading brackets out before the opening one. The patterns compile
// once into a function-local static shared by all threads; the width macro must come before
// pcre2.h to select its 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/markdown.h"

#include <pcre2.h>

#include <memory>

namespace lumivore_core::markdown {
namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;

// UCP makes \s cover Unicode white space, such as the ideographic space.
Code compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                            &error, &offset, nullptr));
}

struct Rewrite {
  Code code;
  std::string_view replacement;
};

struct Rewrites {
  // $1 is the span's text up to its last character that is neither a star nor white space, $2 the
  // punctuation run after it; "**a?!**" becomes "**a**?!".
  Rewrite closing{compile(R"(\*\*([^*\n]*?[^*\s])([：:，,。；;！!？?、）)」』”’》]+)\*\*)"), "**$1**$2"};
  Rewrite opening{compile(R"(\*\*([（(「『“‘《]+)([^*\s][^*\n]*?)\*\*)"), "$1**$2**"};
};

const Rewrites& rewrites() {
  static const Rewrites kRewrites;
  return kRewrites;
}

// Every non-overlapping match, left to right; false when the subject is
// refused (invalid UTF-8) or the pattern failed to compile.
bool substitute(const Rewrite& rewrite, std::string_view subject, std::string& out) {
  if (!rewrite.code) return false;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(rewrite.code.get(), nullptr));
  if (!data) return false;
  const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const auto* r = reinterpret_cast<PCRE2_SPTR>(rewrite.replacement.data());
  const std::uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  // A first guess of size plus a quarter plus 16; with overflow-length set, a too-small buffer
  // reports the length it needs, so the second attempt fits.
  out.resize(subject.size() + subject.size() / 4 + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(rewrite.code.get(), s, subject.size(), 0, options, data.get(), nullptr, r,
                                    rewrite.replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return true;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) return false;
    out.resize(length);  // the length it needs, terminator included
  }
  return false;
}

}  // namespace

std::string tidy(std::string_view text) {
  if (text.empty()) return {};
  const Rewrites& r = rewrites();
  std::string closed;
  // On "**「名字」**" the closing pass gives "**「名字**」", which the opening pass turns into "「**名字**」".
  if (!substitute(r.closing, text, closed)) return std::string(text);
  std::string opened;
  if (!substitute(r.opening, closed, opened)) return closed;
  return opened;
}

}  // namespace lumivore_core::markdown
