#include "controls/link_opener.h"

#include <QDesktopServices>

namespace lumivore::controls {

bool open_external_link(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  if (web && url.host().isEmpty()) return false;
  if (!web && !(scheme == QLatin1String("mailto") && !url.path().isEmpty())) return false;
  return QDesktopServices::openUrl(url);
}

bool LinkOpener::openExternalLink(const QString& url) const {
  return open_external_link(QUrl(url, QUrl::StrictMode));
}

}  // namespace lumivore::controls
