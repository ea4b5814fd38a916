#include "controls/highlighted_text.h"

#include <gtest/gtest.h>

#include "controls/highlighted_text_item.h"

namespace lumivore::controls {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(HighlightedText, MarksElseQueryWords) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view query;
    std::string shown;
    Ranges ranges;
  };
  const Case cases[] = {
      {"marked word wins over the query", "fix «foo» bar", "bar", "fix foo bar", {{4, 7}}},
      {"two marked ranges", "«a» and «bc»", "", "a and bc", {{0, 1}, {6, 8}}},
      {"a lone « gives no marks; the query is used", "«foo bar", "bar", "foo bar", {{4, 7}}},
      {"a lone » is dropped", "foo» bar", "foo", "foo bar", {{0, 3}}},
      {"a range open at the end is discarded", "a «b» c «d", "c", "a b c d", {{2, 3}}},
      {"query words, case-insensitive, every occurrence", "Scan the SCAN log", "scan log",
       "Scan the SCAN log", {{0, 4}, {9, 13}, {14, 17}}},
      {"occurrences do not overlap", "aaaa", "aa", "aaaa", {{0, 2}, {2, 4}}},
      {"overlapping words: the earlier start is kept", "abcd", "bcd abc", "abcd", {{0, 3}}},
      {"non-ASCII words", "索引的增量扫描", "增量", "索引的增量扫描", {{9, 15}}},
      {"a query of white space only highlights nothing", "foo bar", " \t\u3000", "foo bar", {}},
      {"no query, no marks", "foo", "", "foo", {}},
      {"an empty text", "", "foo", "", {}},
      // The Kelvin sign lower-cases to a one-byte k: lengths change, so the
      // query is not used at all.
      {"Kelvin sign: no query highlights", "5 \u212a kettle", "k", "5 \u212a kettle", {}},
      // Ⱥ grows by a byte when lower-cased, the Kelvin sign shrinks by two,
      // two Ⱥ keep the total length, yet offsets shift inside the text: a
      // match found in the lower-cased text would split é.
      {"shifted offsets with an equal total length", "ȺȺ é \u212a", "é", "ȺȺ é \u212a", {}},
      {"the query's own case is ignored", "Grep THE log", "ThE", "Grep THE log", {{5, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HighlightedText got = highlighted_text(c.text, c.query);
    EXPECT_EQ(got.text, c.shown);
    EXPECT_EQ(got.ranges, c.ranges);
  }
}

TEST(HighlightedText, RangesInUtf16UnitsOfTheShownText) {
  // 索 is one UTF-16 unit and three bytes; 😀 two units and four bytes.
  const HighlightedText text = highlighted_text("索«引»😀«ab»", "");
  ASSERT_EQ(text.ranges, (Ranges{{3, 6}, {10, 12}}));
  EXPECT_EQ(utf16_ranges(text), (std::vector<std::pair<int, int>>{{1, 1}, {4, 2}}));
}

}  // namespace
}  // namespace lumivore::controls
