// The desktop's appearance from the XDG desktop portal's Settings interface:
// org.freedesktop.appearance color-scheme, accent-color and contrast, and
// GNOME's enable-animations where the portal exposes it. Its SettingChanged
// signal is the application's one appearance listener.
#pragma once

#include <QDBusConnection>
#include <QString>

#include "theme/desktop_settings.h"

class QDBusVariant;

namespace lumivore::theme {

class PortalSettings final : public DesktopSettings {
  Q_OBJECT
 public:
  // Asks the portal on `bus` (the session bus, unless a test brings its own).
  explicit PortalSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  std::optional<DesktopAppearance> read(std::chrono::milliseconds timeout) override;

 private Q_SLOTS:
  void on_setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value);

 private:
  QDBusConnection bus_;
};

}  // namespace lumivore::theme
