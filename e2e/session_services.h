// What a desktop serves on the session bus, standing in for a panel and a
// settings portal: a status-notifier watcher that the application's tray
// item registers with, and the portal's appearance settings. The test reads
// the item's tooltip, clicks its menu entries and flips the colour scheme.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumivore::e2e {

class WatcherObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
  Q_PROPERTY(int ProtocolVersion READ protocol_version)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

 public:
  bool host_registered() const { return true; }
  int protocol_version() const { return 0; }
  QStringList items() const;

 public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& service);
  void RegisterStatusNotifierHost(const QString& service);

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  mutable std::mutex mutex_;
  QStringList items_;
};

class PortalObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // 1 prefers dark, 0 has no preference.
  std::atomic<unsigned> scheme{0};
  void announce();

 public Q_SLOTS:
  QDBusVariant Read(const QString& name_space, const QString& key);

 Q_SIGNALS:
  void SettingChanged(const QString& name_space, const QString& key, const QDBusVariant& value);
};

struct MenuEntry {
  int id = 0;
  QString label;
};

class SessionServices : public QThread {
 public:
  // Serves both names on the bus at `address` from now on; none if the bus
  // refused them.
  static std::unique_ptr<SessionServices> start(const QString& address);
  ~SessionServices() override;

  // The registered tray items' bus names, latest last.
  QStringList items() const;
  // The latest item's tooltip: its title and body on their own lines.
  std::optional<QString> tooltip() const;
  // The latest item's menu, in order, with mnemonics removed; why there is
  // none goes to `error`.
  std::vector<MenuEntry> menu(QString* error = nullptr) const;
  // Clicks the latest item's menu entry whose label is `label`; false when
  // the menu has no such entry (yet).
  bool click(const QString& label) const;
  // Switches the desktop's colour scheme, as a settings panel would.
  void set_dark(bool dark);

 protected:
  void run() override;

 private:
  explicit SessionServices(QString address) : address_(std::move(address)) {}
  QDBusConnection client() const;

  QString address_;
  mutable std::mutex mutex_;
  WatcherObject* watcher_ = nullptr;
  PortalObject* portal_ = nullptr;
  bool ready_ = false;
  bool failed_ = false;
};

}  // namespace lumivore::e2e
