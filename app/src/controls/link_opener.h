// The application's one way to open a link from shown text: http, https and
// mailto go to the desktop's handler, anything else (file:, javascript:,
// smb:, unknown schemes, an empty link) does nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lumivore::controls {

// True when the link was handed to the desktop and it took it.
bool open_external_link(const QUrl& url);

class LinkOpener : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE bool openExternalLink(const QString& url) const;
};

}  // namespace lumivore::controls
