/*
 * Table tests for clip, adapters::first_line and project_name. Each row gives an input, a limit
 * where one applies, and the exact bytes expected, so limits are checked in characters, not bytes.
 */
#include "model/text.h"

#include <gtest/gtest.h>

#include "adapters/helpers.h"

namespace lumivore_core {
namespace {

TEST(ClipTest, Table) {
  const std::string ell = "\xE2\x80\xA6";
  const std::string cjk = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C";  // four characters
  // With n at or past the character count the text comes back whole; with n of 0, non-empty text
  // gives only the ellipsis, and empty text gives empty text.
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"abcdef", 3, "abc" + ell},
      {"abcdef", 6, "abcdef"},
      {"abc", 0, ell},
      {"", 0, ""},
      {cjk, 2, "\xE4\xBD\xA0\xE5\xA5\xBD" + ell},
      {cjk, 4, cjk},
  };
  for (const auto& [text, n, want] : cases) EXPECT_EQ(model::clip(text, n), want) << text << " " << n;
}

// Leading white space is skipped and the line ends at a newline, with its carriage return dropped.
// A lone carriage return stays in the line, and the result is then clipped to n characters.
TEST(FirstLineTest, Table) {
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"  hello\r\nworld", 10, "hello"},
      {" \t\n ", 10, ""},
      {"a\rb", 10, "a\rb"},
      {"one line", 3, "one\xE2\x80\xA6"},
      {"\xE3\x80\x80\xE4\xB8\xAD\xE6\x96\x87\n2", 10, "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const auto& [text, n, want] : cases) EXPECT_EQ(adapters::first_line(text, n), want) << text;
}

TEST(ProjectNameTest, Table) {
  // A trailing separator still gives the last name, "..", the root and the empty path give empty
  // text, and bytes that are not UTF-8 pass through utf8::lossy.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Users/a/proj", "proj"}, {"/Users/a/proj/", "proj"}, {"/a/b/..", ""}, {"proj", "proj"},
      {"/", ""},                 {"", ""},                   {"/a/\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(model::project_name(std::string_view(path)), want) << path;
}

}  // namespace
}  // namespace lumivore_core
