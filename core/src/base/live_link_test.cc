/*
 * Checks live() against a table of targets, each paired with the expected answer; a failing case
 * prints its target.
 */
#include "base/live_link.h"

#include <gtest/gtest.h>

namespace lumivore_core::links {
namespace {

TEST(LiveLinkTest, OnlyWebLinksWithAHostAndMailAddresses) {
  struct Case {
    const char* target;
    bool live;
  };
  const Case cases[] = {
      {"https://example.com/a?b#c", true}, {"HTTP://example.com", true}, {"mailto:a@b.c", true},
      {"https://", false},                 {"https:///path", false},     {"http:example.com", false},
      {"mailto:", false},                  {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false},
      {"data:text/html,x", false},         {"file:///etc/passwd", false}, {"vbscript:x", false},
      {"./a.html", false},                 {"#top", false},              {"", false},
  };
  // Streaming the target into the failure message names which row failed, since all rows share one
  // assertion.
  for (const Case& c : cases) EXPECT_EQ(live(c.target), c.live) << c.target;
}

}  // namespace
}  // namespace lumivore_core::links
