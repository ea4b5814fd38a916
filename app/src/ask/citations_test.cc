/*
 * Tests the citation helpers: rewrite_citations turns a bracketed source number such as "[2]" into
 * the link "[[2]](cite:2)", and the other functions read those links back. The tables feed
 * rewritten text into shown_sources, answer_cites and cited_key, so they are checked against the
 * link format the rewrite really produces.
 */
#include "ask/citations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivore::ask {
namespace {

// Builds one Source per number, in the given order, with key "claude:s<n>" and title "session
// <n>".
std::vector<Source> numbered(std::initializer_list<std::uint64_t> numbers) {
  std::vector<Source> out;
  for (const std::uint64_t n : numbers) {
    Source s;
    s.n = n;
    s.key = "claude:s" + std::to_string(n);
    s.title = "session " + std::to_string(n);
    out.push_back(s);
  }
  return out;
}

struct RewriteCase {
  const char* name;
  std::string text;
  std::string expected;
};

// A bracket is rewritten only when every piece is a bare decimal naming a listed source. "[1, 9]"
// stays whole because 9 is not among sources 1 to 3. Brackets inside code spans or fences are left
// alone, and so is one already followed by "(". Commas, full-width or ideographic commas and
// spaces all separate pieces, even repeated.
TEST(RewriteCitations, Table) {
  const std::vector<Source> sources = numbered({1, 2, 3});
  const std::vector<RewriteCase> cases = {
      {"single", "见 [2]。", "见 [[2]](cite:2)。"},
      {"comma and space", "[1, 3]", "[[1]](cite:1)[[3]](cite:3)"},
      {"full-width comma", "[1，2]", "[[1]](cite:1)[[2]](cite:2)"},
      {"ideographic comma", "[1、2]", "[[1]](cite:1)[[2]](cite:2)"},
      {"space", "[1 2]", "[[1]](cite:1)[[2]](cite:2)"},
      {"two commas", "[1,,2]", "[[1]](cite:1)[[2]](cite:2)"},
      {"only a blank", "[ ]", "[ ]"},
      {"only a comma", "[,]", "[,]"},
      {"empty", "[]", "[]"},
      {"unknown number", "[1, 9]", "[1, 9]"},
      {"a letter", "[1a]", "[1a]"},
      {"followed by a paren", "[2](https://x)", "[2](https://x)"},
      {"at the line's end", "a [3]", "a [[3]](cite:3)"},
      {"nested", "[[2]]", "[[[2]](cite:2)]"},
      {"inline code", "`[1]` and [1]", "`[1]` and [[1]](cite:1)"},
      {"unclosed backquote", "`a [1]\n[2]", "`a [1]\n[[2]](cite:2)"},
      {"indented fence with a language", "  ```cpp\n[1]\n  ```\n[1]", "  ```cpp\n[1]\n  ```\n[[1]](cite:1)"},
      {"unclosed bracket", "[1", "[1"},
      {"bracket last", "a [", "a ["},
      {"carriage return", "[1]\r\n[2]\r", "[[1]](cite:1)\r\n[[2]](cite:2)\r"},
      {"final empty line", "[1]\n", "[[1]](cite:1)\n"},
      {"plus sign", "[+1]", "[+1]"},
      {"hyphen range", "[1-3]", "[1-3]"},
      {"full-width brackets", "【1】", "【1】"},
      {"overflow", "[1, 99999999999999999999]", "[1, 99999999999999999999]"},
      {"first bracket fails, second links", "[x [1]", "[x [[1]](cite:1)"},
  };
  for (const RewriteCase& c : cases) {
    EXPECT_EQ(rewrite_citations(c.text, sources), c.expected) << c.name;
  }
}

// With no sources no number can match, so nothing is linked.
TEST(RewriteCitations, NoSourcesLeavesTheText) {
  EXPECT_EQ(rewrite_citations("[1] [2]", {}), "[1] [2]");
}

// "(cite:12)" begins with "cite:1", so this checks that a match must end at the closing paren.
TEST(AnswerCites, MarkerEndsAtItsParen) {
  const std::string text = rewrite_citations("[12]", numbered({1, 12}));
  EXPECT_TRUE(answer_cites(text, 12));
  EXPECT_FALSE(answer_cites(text, 1));
}

struct ShownCase {
  const char* name;
  std::string answer;
  std::vector<std::uint64_t> sources;
  std::vector<std::uint64_t> shown;
};

// Shown sources keep the order of the source list, not of the citations: "[3] then [1]" gives 1
// then 3. When no citation matches a source, every source is listed. A "cite:" link written
// straight into the answer counts too.
TEST(ShownSources, Table) {
  const std::vector<ShownCase> cases = {
      {"only 12 cited", "[12]", {1, 12}, {12}},
      {"3 cited before 1", "[3] then [1]", {1, 2, 3}, {1, 3}},
      {"cited twice", "[2] [2]", {1, 2}, {2}},
      {"none cited lists all", "nothing", {1, 2}, {1, 2}},
      {"an invented number lists all", "[9]", {1, 2}, {1, 2}},
      {"a link the model wrote", "[x](cite:2)", {1, 2}, {2}},
      {"no sources", "[1]", {}, {}},
  };
  for (const ShownCase& c : cases) {
    std::vector<Source> sources;
    for (const std::uint64_t n : c.sources) sources.push_back(numbered({n}).front());
    std::vector<std::uint64_t> shown;
    for (const Source& s : shown_sources(sources, rewrite_citations(c.answer, sources))) shown.push_back(s.n);
    EXPECT_EQ(shown, c.shown) << c.name;
  }
  // Unlike shown_sources, ask_cited_sources has no fallback, so an answer without citations gives
  // nothing.
  EXPECT_TRUE(ask_cited_sources(numbered({1, 2}), "nothing").empty());
}

// Splitting stops at the first piece that is not a number and keeps what came before it: "1, x, 3"
// gives 1, "x, 1" nothing. A leading plus is accepted here. The largest 64-bit value parses; one
// past it ends the list.
TEST(SplitPieces, Table) {
  const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases = {
      {"1, 2，3、4", {1, 2, 3, 4}},
      {"1,,2", {1, 2}},
      {"+7", {7}},
      {"1, x, 3", {1}},
      {"x, 1", {}},
      {"-", {}},
      {"+", {}},
      {"", {}},
      {" , ", {}},
      {"18446744073709551615", {18446744073709551615ull}},
      {"2, 18446744073709551616, 3", {2}},
  };
  for (const auto& [text, numbers] : cases) EXPECT_EQ(ask_text_split_pieces(text), numbers) << text;
}

// Titles follow the source list, 2 before 1, not the numbers.
TEST(SourceTitles, EveryTitleInOrder) {
  const auto titles = ask_source_titles(numbered({2, 1}));
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], std::make_pair(std::uint64_t{2}, std::string("session 2")));
  EXPECT_EQ(titles[1], std::make_pair(std::uint64_t{1}, std::string("session 1")));
}

TEST(TextChars, ScalarValues) {
  EXPECT_EQ(ask_text_chars("a，😀"), (std::vector<char32_t>{U'a', U'，', U'😀'}));
  // A byte that is not valid UTF-8 becomes U+FFFD.
  EXPECT_EQ(ask_text_chars("\xff"), (std::vector<char32_t>{0xFFFD}));
  EXPECT_TRUE(ask_text_chars("").empty());
}

// Only a "cite:" URL whose whole remainder is a listed number maps to a key. A leading plus is
// allowed; trailing letters and other schemes give none.
TEST(CitedKey, Table) {
  const std::vector<Source> sources = numbered({1, 2});
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"cite:2", "claude:s2"},
      {"cite:+2", "claude:s2"},
      {"cite:9", std::nullopt},
      {"cite:", std::nullopt},
      {"cite:x", std::nullopt},
      {"cite:2x", std::nullopt},
      {"https://x", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
  };
  for (const auto& [url, key] : cases) EXPECT_EQ(cited_key(sources, url), key) << url;
}

}  // namespace
}  // namespace lumivore::ask
