/*
 * Checks the highlighter only through its two public functions. Each case is turned into readable
 * kind:text pieces and compared in order, so a wrong kind, a wrong span or a wrong order all fail
 * the same way. A second test checks that unknown fence words report false and give no tokens, and
 * that aliases and mixed case are accepted.
 */
#include "controls/code_highlight.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivore::controls {
namespace {

// The tokens as "kind:text" pieces, easier to read than offsets.
std::vector<std::string> pieces(std::string_view code, std::string_view language) {
  std::vector<std::string> out;
  for (const CodeToken& t : highlight_code(code, language)) {
    // The letters c, s, n and k stand for Comment, String, Number and Keyword, and any kind not
    // matched before falls to k.
    const char* kind = t.kind == CodeTokenKind::Comment  ? "c"
                       : t.kind == CodeTokenKind::String ? "s"
                       : t.kind == CodeTokenKind::Number ? "n"
                                                         : "k";
    // substr over the token's start and length gives back its exact bytes, so a span that is one
    // byte off shows as changed text, such as a string missing its closing quote.
    out.push_back(std::string(kind) + ":" + std::string(code.substr(t.start, t.length)));
  }
  return out;
}

using Pieces = std::vector<std::string>;

TEST(CodeHighlight, ColoursTheFenceLanguagesAnswersUse) {
  struct Case {
    std::string_view language;
    std::string_view code;
    Pieces expected;
  };
  // Each case pins an edge: in sh the # inside ${#list} is no comment and two touching quoted
  // strings stay apart; python triple quotes span a line feed; a ts block comment runs across
  // lines; json takes negative and exponent numbers; a C comment left open runs to the end; rust
  // lifetimes like 'a are not strings; an unclosed python string stops at its line; digits inside
  // names stay plain.
  const Case cases[] = {
      {"sh", "if [ -f a ]; then echo \"x y\" # note\nfi", {"k:if", "k:then", "s:\"x y\"", "c:# note", "k:fi"}},
      {"bash", "echo ${#list} 'it''s'", {"s:'it'", "s:'s'"}},
      {"python", "def f(x=1.5):\n    return 'a' # c", {"k:def", "n:1.5", "k:return", "s:'a'", "c:# c"}},
      {"py", "s = \"\"\"two\nlines\"\"\"", {"s:\"\"\"two\nlines\"\"\""}},
      {"ts", "const n: number = 0x1F; // hex\n/* a\nb */ `t${n}`",
       {"k:const", "k:number", "n:0x1F", "c:// hex", "c:/* a\nb */", "s:`t${n}`"}},
      {"JavaScript", "let s = 'a\\'b';", {"k:let", "s:'a\\'b'"}},
      {"json", "{\"k\": [-1, 2e-3, true, null]}", {"s:\"k\"", "n:-1", "n:2e-3", "k:true", "k:null"}},
      {"c++", "#include <x>\nint main() { return 0; } // end", {"k:#include", "k:int", "k:return", "n:0", "c:// end"}},
      {"c", "char c = 'x'; /* open", {"k:char", "s:'x'", "c:/* open"}},
      {"rust", "fn f<'a>(s: &'a str) -> char { 'x' }", {"k:fn", "s:'x'"}},
      {"go", "func main() { s := `raw` + \"q\" } // go", {"k:func", "s:`raw`", "s:\"q\"", "c:// go"}},
      {"python", "x = 'unclosed\ny = 2", {"s:'unclosed", "n:2"}},
      {"python", "name1 = v2", {}},
  };
  for (const Case& c : cases) {
    // The trace names the language and the code, so a failure can be tied to its case.
    SCOPED_TRACE(std::string(c.language) + ": " + std::string(c.code));
    EXPECT_EQ(pieces(c.code, c.language), c.expected);
  }
}

TEST(CodeHighlight, OtherLanguagesStayPlain) {
  // The sample holds a keyword, a number, a comment marker and a quote, so an empty result can
  // only come from the language gate.
  for (std::string_view language : {"", "text", "haskell", "diff"}) {
    EXPECT_FALSE(highlights_language(language)) << language;
    EXPECT_TRUE(highlight_code("let x = 1 -- 'a'", language).empty()) << language;
  }
  // Mixed case and aliases (tsx, cpp, rs, golang) must all be accepted.
  for (std::string_view language : {"sh", "Python", "tsx", "json", "cpp", "rs", "golang"})
    EXPECT_TRUE(highlights_language(language)) << language;
}

}  // namespace
}  // namespace lumivore::controls
