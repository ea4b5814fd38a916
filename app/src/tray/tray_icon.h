// Where the status item shows: the desktop tray's icon and tooltip. The
// ticker draws through this seam, so tests count the icons and read the
// tooltip without a tray.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

namespace lumivore::tray {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void set_icon(const QIcon& icon) = 0;
  virtual void set_tooltip(const QString& text) = 0;
};

// The tray's own icon with `menu` as its menu; activating the icon (a click
// or a double click) runs `activate`. Both must outlive it.
class SystemTrayIcon : public TrayIcon {
 public:
  SystemTrayIcon(QMenu& menu, std::function<void()> activate);

  void set_icon(const QIcon& icon) override { icon_.setIcon(icon); }
  void set_tooltip(const QString& text) override { icon_.setToolTip(text); }
  // Shows the icon once it has its first frame and tooltip.
  void show() { icon_.show(); }

 private:
  QSystemTrayIcon icon_;
};

}  // namespace lumivore::tray
