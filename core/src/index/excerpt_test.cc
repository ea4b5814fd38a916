/*
 * Checks the excerpts an ExcerptFinder builds against a table of cases, each with a new finder
 * made from its own terms, and checks that bytes which are not valid UTF-8 neither match nor stop
 * the search for a later match.
 */
#include "index/excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivore_core::index {
namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ExcerptTest, TheWholeFirstMatchWithItsContext) {
  struct Case {
    const char* name;
    std::vector<std::string> terms;
    std::string text;
    std::string excerpt;
  };
  const std::string forty = repeat("abcdefghij", 4);
  // Each side keeps 40 characters, so 20 of these two-character pieces, which is 120 bytes per
  // side; a cut counted in bytes would split a character.
  const std::string han = repeat("汉字", 30);  // 60 characters, 3 bytes each
  const Case cases[] = {
      {"short text, nothing cut", {"parser"}, "fix the parser now", "fix the «parser» now"},
      {"in any case, as typed in the text", {"PARSER"}, "the Parser is done", "the «Parser» is done"},
      {"forty characters each side, cut marked", {"needle"}, "xx" + forty + "needle" + forty + "yy",
       "…" + forty + "«needle»" + forty + "…"},
      {"a long match is never cut", {repeat("m", 120)}, "a " + repeat("m", 120) + " b",
       "a «" + repeat("m", 120) + "» b"},
      {"line breaks read as blanks", {"needle"}, "one\ntwo\r\nneedle\nthree", "one two  «needle» three"},
      {"the earliest of several terms", {"beta", "alpha"}, "alpha then beta", "«alpha» then beta"},
      {"cut between characters, not bytes", {"针"}, han + "针" + han,
       "…" + repeat("汉字", 20) + "«针»" + repeat("汉字", 20) + "…"},
      {"case folded beyond ASCII", {"straße"}, "die STRASSE und die Straße", "die STRASSE und die «Straße»"},
      {"not found here: the text's start", {"a_b"}, repeat("x", 100), repeat("x", 80) + "…"},
      {"empty text", {"word"}, "", ""},
  };
  for (const Case& c : cases) {
    // The finder holds only views of the terms, so c.terms must outlive it, and it does, because
    // the cases array lives through the whole loop.
    ExcerptFinder finder(std::vector<std::string_view>(c.terms.begin(), c.terms.end()));
    EXPECT_EQ(finder.excerpt(c.text), c.excerpt) << c.name;
  }
}

TEST(ExcerptTest, InvalidBytesNeverMatchAndNeverStopTheSearch) {
  ExcerptFinder finder({"needle"});
  // The invalid bytes before the match are copied through unchanged, since only line breaks are
  // replaced in the output.
  EXPECT_EQ(finder.excerpt("bad \xff\xfe bytes then needle"), "bad \xff\xfe bytes then «needle»");
}

}  // namespace
}  // namespace lumivore_core::index
