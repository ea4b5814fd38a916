/*
 * Tests the UTF-8 helpers on raw byte strings. It covers replacement of maximal invalid subparts,
 * counts and prefix lengths of multibyte text, and trimming and splitting at Unicode white space
 * beyond ASCII. It also checks that lowercasing touches ASCII letters only.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace lumivore_core::utf8 {
namespace {

struct LossyCase {
  std::string in;
  std::string out;
};

TEST(Utf8Test, LossyReplacesMaximalSubparts) {
  const std::string r = "\xEF\xBF\xBD";
  // Where the lead byte is rejected, or the second byte falls outside its narrowed range, each
  // byte is a subpart of its own and gets its own replacement.
  const std::vector<LossyCase> cases = {
      {"plain", "plain"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xE4\xB8", r},                                 // truncated 3-byte sequence: one replacement
      {"\xE4\xB8\xADx", "\xE4\xB8\xADx"},              // valid CJK
      {"\xC0\xAF", r + r},                             // overlong: each byte replaced
      {"\xED\xA0\x80", r + r + r},                     // surrogate
      {"\xF0\x9F\x98", r},                             // truncated emoji
      {"\xF4\x90\x80\x80", r + r + r + r},             // above U+10FFFF
      {"\x80\x80", r + r},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy(c.in), c.out) << c.in;
}

TEST(Utf8Test, CountsAndPrefixes) {
  EXPECT_EQ(count("abc"), 3u);
  EXPECT_EQ(count("\xE4\xB8\xAD\xE6\x96\x87"), 2u);
  // prefix_bytes counts whole characters, so one three-byte character gives 3 bytes.
  EXPECT_EQ(prefix_bytes("\xE4\xB8\xAD\xE6\x96\x87", 1), 3u);
  EXPECT_EQ(prefix_bytes("ab", 5), 2u);
}

TEST(Utf8Test, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim("  \t\r\n x y \xE3\x80\x80"), "x y");  // U+3000 ideographic space
  EXPECT_EQ(trim("\xC2\xA0" "a"), "a");                 // no-break space
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
}

TEST(Utf8Test, SplitsAtRunsOfUnicodeWhiteSpace) {
  using Pieces = std::vector<std::string_view>;
  // A piece may end at a multibyte space, and the next piece may start with a multibyte character.
  EXPECT_EQ(split_white_space("  ab \t\n c\xE3\x80\x80\xE4\xB8\xAD "), (Pieces{"ab", "c", "\xE4\xB8\xAD"}));
  EXPECT_EQ(split_white_space(" \xC2\xA0 "), Pieces{});
  EXPECT_EQ(split_white_space("a\xFF" "b"), Pieces{"a\xFF" "b"});  // an invalid byte is part of its piece
}

TEST(Utf8Test, AsciiLowerLeavesOtherBytes) { EXPECT_EQ(ascii_lower("GPT-\xC3\x89"), "gpt-\xC3\x89"); }

}  // namespace
}  // namespace lumivore_core::utf8
