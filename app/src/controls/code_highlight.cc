/*
 * Splits source text into byte-offset spans of comments, strings, numbers and keywords for a small
 * set of languages picked by alias. Each grammar is a table of switches, and highlight_code scans
 * the text once, left to right, testing comment, string, number and word rules in that order.
 * After each span it jumps to the span's end, so nothing inside a comment or string is matched
 * again. Text between spans, including words that are not keywords, gets no token, and an unknown
 * language yields an empty list.
 */
#include "controls/code_highlight.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/utf8.h"

namespace lumivore::controls {
namespace {

struct Grammar {
  // Lower-case tags, compared exactly with the lowered language name.
  std::vector<std::string_view> aliases;
  std::string_view line_comment;        // "" for none
  bool block_comments = false;          // /* … */
  std::string_view quotes;              // characters that open a string
  bool triple_quotes = false;           // python's ''' and """
  bool hash_after_space_only = false;   // sh: # starts a comment only after a blank
  bool char_literals_only = false;      // rust: ' opens 'x' or '\n', else a lifetime
  bool signed_numbers = false;          // json: a minus belongs to its number
  // Matched case-sensitively against whole words; the C entries that begin with '#' can match
  // because a '#' after a blank starts a word.
  std::vector<std::string_view> keywords;
};

const std::vector<Grammar>& grammars() {
  // Entries are positional in Grammar's field order: aliases, line comment, block comments,
  // quotes, triple quotes, hash after blank, char literals, signed numbers, keywords. The table is
  // built once, on first use.
  static const std::vector<Grammar> all = {
      {{"sh", "bash", "shell", "zsh", "console", "shellscript"}, "#", false, "'\"", false, true, false, false,
       {"if", "then", "else", "elif", "fi", "for", "while", "until", "do", "done", "case", "esac", "in", "function",
        "return", "local", "export", "readonly", "select", "break", "continue", "exit", "set", "unset", "source"}},
      {{"python", "py", "python3"}, "#", false, "'\"", true, false, false, false,
       {"False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue", "def",
        "del", "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is", "lambda",
        "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with", "yield", "match", "case",
        "self"}},
      {{"js", "javascript", "jsx", "mjs", "cjs", "ts", "typescript", "tsx"}, "//", true, "'\"`", false, false,
       false, false,
       {"async", "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
        "do", "else", "enum", "export", "extends", "false", "finally", "for", "from", "function", "if", "implements",
        "import", "in", "instanceof", "interface", "let", "new", "null", "of", "private", "protected", "public",
        "readonly", "return", "static", "super", "switch", "this", "throw", "true", "try", "type", "typeof",
        "undefined", "var", "void", "while", "yield", "as", "number", "string", "boolean", "any", "unknown"}},
      {{"json", "jsonc", "json5"}, "", false, "\"", false, false, false, true, {"true", "false", "null"}},
      {{"c", "h", "cpp", "c++", "cc", "cxx", "hpp", "hh", "cplusplus", "objc"}, "//", true, "\"'", false, false,
       false, false,
       {"auto", "bool", "break", "case", "catch", "char", "class", "const", "constexpr", "continue", "default",
        "delete", "do", "double", "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "namespace", "new", "noexcept", "nullptr", "operator", "override", "private",
        "protected", "public", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template",
        "this", "throw", "true", "try", "typedef", "typename", "union", "unsigned", "using", "virtual", "void",
        "volatile", "while", "#include", "#define", "#if", "#ifdef", "#ifndef", "#endif", "#else", "#pragma"}},
      {{"rust", "rs"}, "//", true, "\"'", false, false, true, false,
       {"as", "async", "await", "break", "const", "continue", "crate", "dyn", "else", "enum", "extern", "false",
        "fn", "for", "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return",
        "self", "Self", "static", "struct", "super", "trait", "true", "type", "unsafe", "use", "where", "while"}},
      {{"go", "golang"}, "//", true, "\"'`", false, false, false, false,
       {"break", "case", "chan", "const", "continue", "default", "defer", "else", "fallthrough", "for", "func",
        "go", "goto", "if", "import", "interface", "map", "package", "range", "return", "select", "struct",
        "switch", "type", "var", "true", "false", "nil", "iota"}},
  };
  return all;
}

const Grammar* grammar_for(std::string_view language) {
  // Only ASCII letters are lowered, so "Python" and "PY" both reach the python grammar; a name
  // matching no alias gives null.
  const std::string lower = lumivore_core::utf8::ascii_lower(language);
  for (const Grammar& g : grammars()) {
    if (std::find(g.aliases.begin(), g.aliases.end(), lower) != g.aliases.end()) return &g;
  }
  return nullptr;
}

bool word_char(char c) {
  // Every byte from 0x80 up counts, so each byte of a multi-byte UTF-8 character joins the word
  // and such identifiers stay whole.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// The end of a string opened at `at` by `quote` (escapes skipped); an
// unclosed string ends at the line's end, a back-quoted one at the code's.
std::size_t string_end(std::string_view code, std::size_t at, char quote, bool triple) {
  // A triple string looks for three closing quotes starting after the opening three; left
  // unclosed, it runs to the end of the text.
  if (triple) {
    const std::string closing(3, quote);
    const std::size_t end = code.find(closing, at + 3);
    return end == std::string_view::npos ? code.size() : end + 3;
  }
  for (std::size_t i = at + 1; i < code.size(); ++i) {
    if (code[i] == '\\') {
      // Skips the escaped character, so \" does not close the string.
      ++i;
    } else if (code[i] == quote) {
      return i + 1;
    } else if (code[i] == '\n' && quote != '`') {
      // Returns the newline's index, which leaves the line feed outside the string.
      return i;
    }
  }
  return code.size();
}

// A rust character literal at `at`: 'x', '\n', '\u{..}' or a multi-byte
// character; none for a lifetime such as 'a.
std::optional<std::size_t> char_literal_end(std::string_view code, std::size_t at) {
  if (at + 2 < code.size() && code[at + 1] == '\\') {
    const std::size_t end = code.find('\'', at + 2);
    if (end != std::string_view::npos && end - at <= 12) return end + 1;
    return std::nullopt;
  }
  // 'x' closes on the first try; with an ASCII first character and no quote right after it, as in
  // 'a followed by a space, the loop stops and the quote is not a literal. A non-ASCII first byte
  // keeps looking up to four bytes on, so a two-byte character closes at len 2.
  for (std::size_t len = 1; len <= 4 && at + 1 + len < code.size(); ++len) {
    if (code[at + 1 + len] == '\'') return at + 2 + len;
    if (static_cast<unsigned char>(code[at + 1]) < 0x80) break;
  }
  return std::nullopt;
}

}  // namespace

bool highlights_language(std::string_view language) { return grammar_for(language) != nullptr; }

std::vector<CodeToken> highlight_code(std::string_view code, std::string_view language) {
  std::vector<CodeToken> tokens;
  const Grammar* g = grammar_for(language);
  if (g == nullptr) return tokens;
  // Offsets are byte positions in `code`; zero-length spans are dropped.
  auto add = [&](std::size_t start, std::size_t end, CodeTokenKind kind) {
    if (end > start) tokens.push_back({start, end - start, kind});
  };
  for (std::size_t at = 0; at < code.size();) {
    const std::string_view rest = code.substr(at);
    const char c = code[at];
    // True at the start of the text or after a space, tab or line feed; it gates sh comments and
    // words starting with '#'.
    const bool after_blank = at == 0 || code[at - 1] == ' ' || code[at - 1] == '\t' || code[at - 1] == '\n';
    // In sh, the '#' in $# is not a comment, because the byte before it is not a blank; that byte
    // is then skipped on its own.
    if (!g->line_comment.empty() && rest.starts_with(g->line_comment) &&
        (!g->hash_after_space_only || after_blank)) {
      // Stops at the line feed, which stays outside the comment; with no line feed the comment
      // runs to the end.
      const std::size_t end = std::min(code.find('\n', at), code.size());
      add(at, end, CodeTokenKind::Comment);
      at = end;
    } else if (g->block_comments && rest.starts_with("/*")) {
      // An unclosed block comment runs to the end of the text.
      const std::size_t close = code.find("*/", at + 2);
      const std::size_t end = close == std::string_view::npos ? code.size() : close + 2;
      add(at, end, CodeTokenKind::Comment);
      at = end;
    } else if (g->quotes.find(c) != std::string_view::npos) {
      // A quote that is no character literal skips a single byte, and the name after it is then
      // scanned as an ordinary word.
      if (c == '\'' && g->char_literals_only) {
        if (const auto end = char_literal_end(code, at)) {
          add(at, *end, CodeTokenKind::String);
          at = *end;
        } else {
          ++at;
        }
        continue;
      }
      // Only a run of three identical quotes opens a triple string; two quotes alone form an empty
      // ordinary string.
      const bool triple = g->triple_quotes && rest.starts_with(std::string(3, c));
      const std::size_t end = string_end(code, at, c, triple);
      add(at, end, CodeTokenKind::String);
      at = end;
    } else if (digit(c) || (c == '-' && g->signed_numbers && at + 1 < code.size() && digit(code[at + 1]))) {
      std::size_t end = at + 1;
      // The run takes letters, digits, dots and a sign right after e or E, so 1.5e-3, 0x1F and 10u
      // are each one token; OR-ing with 0x20 lowers an ASCII letter for that test.
      while (end < code.size() && (word_char(code[end]) || code[end] == '.' ||
                                   ((code[end] == '-' || code[end] == '+') && (code[end - 1] | 0x20) == 'e')))
        ++end;
      add(at, end, CodeTokenKind::Number);
      at = end;
    } else if (word_char(c) || (c == '#' && after_blank)) {
      std::size_t end = at + 1;
      while (end < code.size() && word_char(code[end])) ++end;
      const std::string_view word = code.substr(at, end - at);
      if (std::find(g->keywords.begin(), g->keywords.end(), word) != g->keywords.end())
        add(at, end, CodeTokenKind::Keyword);
      at = end;
    } else {
      // Any other byte, such as an operator or a blank, is skipped.
      ++at;
    }
  }
  return tokens;
}

}  // namespace lumivore::controls
