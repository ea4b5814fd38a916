/*
 * Finds which file to show for a session path and asks the desktop to show it, with Qt's desktop
 * services as the fallback. reveal_in_file_manager sends the FileManager1 ShowItems call over the
 * session bus without waiting for the reply. When there is no bus, or the call comes back with an
 * error, it opens the file's parent folder instead. open_directory checks a path before handing it
 * to Qt.
 */
#include "workbench/file_reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include <system_error>

namespace lumivore::workbench {

namespace fs = std::filesystem;

fs::path reveal_target(const std::string& file_path) {
  std::error_code ec;
  // A path that exists is shown as it is, even when its name holds "#". An error from exists
  // counts as not existing.
  if (fs::exists(fs::path(file_path), ec)) return file_path;
  const auto hash = file_path.rfind('#');
  // With no "#", or only one at the very start, there is nothing to cut, so the path is returned
  // whole. Otherwise the cut is at the last "#": "store#a#b" gives "store#a".
  if (hash == std::string::npos || hash == 0) return file_path;
  return file_path.substr(0, hash);
}

namespace {

void open_parent(const fs::path& file) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
}

}  // namespace

void reveal_in_file_manager(const fs::path& file) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  // ShowItems takes a list of file URIs and a startup id, which is sent empty here.
  call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    open_parent(file);
    return;
  }
  // The watcher has no parent and deletes itself through deleteLater once the reply arrives. The
  // lambda keeps its own copy of the path, since this function returns before the reply comes.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), nullptr);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](QDBusPendingCallWatcher* done) {
    if (done->isError()) open_parent(file);
    done->deleteLater();
  });
}

bool open_directory(const std::string& path) {
  const fs::path dir(path);
  std::error_code ec;
  // Empty, relative and non-directory paths are refused before Qt sees them. An error while
  // checking counts as not a directory.
  if (path.empty() || !dir.is_absolute() || !fs::is_directory(dir, ec)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace lumivore::workbench
