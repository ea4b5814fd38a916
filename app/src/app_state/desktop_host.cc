/*
 * Carries out the application actions on the real desktop through Qt. The about window is loaded
 * once from QML on the given engine and then raised each time it is asked for.
 */
#include "app_state/desktop_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QUrl>

#include <cstdio>

namespace lumivore::app_state {

// `about_` is a `QPointer`, so it is null if the window is already gone. Deleting null does
// nothing.
DesktopHost::~DesktopHost() { delete about_.data(); }

void DesktopHost::quit() { QCoreApplication::quit(); }

void DesktopHost::hide_application() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible()) window->hide();
  }
}

void DesktopHost::show_about() {
  if (!about_) {
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/shell/AboutWindow.qml")));
    QObject* made = component.create();
    about_ = qobject_cast<QQuickWindow*>(made);
    // `made` may be null, or an object that is not a window; it is deleted in both cases.
    if (!about_) {
      delete made;
      std::fprintf(stderr, "[about] %s\n", component.errorString().trimmed().toLocal8Bit().constData());
      return;
    }
  }
  bring_to_front(*about_);
}

}  // namespace lumivore::app_state
