/*
 * Opens a URL only when it parses and links::live accepts its fully encoded form. The QML entry
 * point parses strictly first, so malformed strings fail the validity check.
 */
#include "controls/link_opener.h"

#include <QDesktopServices>

#include "base/live_link.h"

namespace lumivore::controls {

bool open_external_link(const QUrl& url) {
  if (!url.isValid() || !lumivore_core::links::live(url.toString(QUrl::FullyEncoded).toStdString())) return false;
  return QDesktopServices::openUrl(url);
}

bool LinkOpener::openExternalLink(const QString& url) const {
  return open_external_link(QUrl(url, QUrl::StrictMode));
}

}  // namespace lumivore::controls
