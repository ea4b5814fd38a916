/*
 * Wraps a QSystemTrayIcon that uses the given menu as its context menu and calls activate only on
 * a single-click trigger or a double click.
 */
#include "tray/tray_icon.h"

#include <utility>

namespace lumivore::tray {

SystemTrayIcon::SystemTrayIcon(QMenu& menu, std::function<void()> activate) {
  icon_.setContextMenu(&menu);
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [activate = std::move(activate)](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) activate();
                   });
}

}  // namespace lumivore::tray
