/*
 * Checks that only http and https links, in any case, and mailto links with something after the
 * scheme reach the desktop, by recording what a fake handler for every tested scheme receives.
 */
#include "controls/link_opener.h"

#include <gtest/gtest.h>

#include "testing/url_recorder.h"

namespace lumivore::controls {
namespace {

TEST(OpenExternalLink, OnlyWebAndMailLinksReachTheDesktop) {
  // A handler is registered for every scheme, so a refusal comes from the filter and not from a
  // missing handler.
  testing::UrlRecorder fake({"http", "https", "mailto", "file", "javascript", "smb", "x-unknown", "ftp", "data"});
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"http://example.com/a", true},
      {"https://example.com/a?b=1#c", true},
      {"HTTPS://example.com/", true},
      {"mailto:someone@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"smb://host/share", false},
      {"x-unknown:thing", false},
      {"ftp://example.com/f", false},
      {"data:text/html,hi", false},
      {"http://", false},
      {"mailto:", false},
      {"", false},
      {"/relative/path", false},
  };
  const LinkOpener opener;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared per case, so the count belongs to that URL alone.
    fake.opened.clear();
    EXPECT_EQ(opener.openExternalLink(QString::fromUtf8(c.url)), c.opens);
    EXPECT_EQ(fake.opened.size(), c.opens ? 1 : 0);
  }
}

}  // namespace
}  // namespace lumivore::controls
