// Our small syntax highlighter for the code blocks of rendered answers: it
// finds comments, strings, numbers and keywords in the languages answers
// use (sh, python, js/ts, json, c/c++, rust, go); other code stays plain.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lumivore::controls {

enum class CodeTokenKind { Comment, String, Number, Keyword };

struct CodeToken {
  std::size_t start = 0;  // byte offset in the code
  std::size_t length = 0;
  CodeTokenKind kind = CodeTokenKind::Keyword;
  friend bool operator==(const CodeToken&, const CodeToken&) = default;
};

// True when `language` (a fence's info word, any case) is one we colour.
bool highlights_language(std::string_view language);

// The coloured tokens of `code`, in order and not overlapping; none for a
// language we do not know.
std::vector<CodeToken> highlight_code(std::string_view code, std::string_view language);

}  // namespace lumivore::controls
