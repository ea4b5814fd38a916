#include "controls/link_opener.h"

#include <gtest/gtest.h>

#include <QDesktopServices>

namespace lumivore::controls {
namespace {

// Stands in for the desktop: Qt hands every URL of a scheme with a handler
// to it instead of the system.
class FakeOpener : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

TEST(OpenExternalLink, OnlyWebAndMailLinksReachTheDesktop) {
  const QStringList schemes{"http", "https", "mailto", "file", "javascript", "smb", "x-unknown", "ftp", "data"};
  FakeOpener fake;
  for (const QString& scheme : schemes) QDesktopServices::setUrlHandler(scheme, &fake, "open");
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
    fake.opened.clear();
    EXPECT_EQ(opener.openExternalLink(QString::fromUtf8(c.url)), c.opens);
    EXPECT_EQ(fake.opened.size(), c.opens ? 1 : 0);
  }
  for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
}  // namespace lumivore::controls

#include "link_opener_test.moc"
