// The application's one main window: opened here, or brought to the front
// when it is open. Only the main window's own close empties the slot, so an
// about or file dialog closing leaves it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>

#include <functional>

#include "base/error.h"

namespace lumivore::app_state {

// Makes the main window (built from the module's window file by the
// launch); the window stays owned by whoever made it.
using MainWindowFactory = std::function<lumivore_core::Result<QQuickWindow*>()>;

// Raises and activates the window (a Wayland compositor may refuse the
// activation).
void bring_to_front(QQuickWindow& window);

// The fixed settings: title "Lumivore", minimum 960 x 600, `size`, centred
// on the primary screen.
void configure_main_window(QQuickWindow& window, QSize size);

class MainWindowSlot : public QObject {
  Q_OBJECT

 public:
  explicit MainWindowSlot(MainWindowFactory factory, QObject* parent = nullptr);

  QQuickWindow* window() const { return window_; }

  // Brings the open window to the front; otherwise makes, configures
  // (LUMIVORE_WINDOW's size), records and shows a new one. A failure prints
  // "[window] " and the error's outermost text. Either way the application
  // comes to the front.
  void open_main_window();

 Q_SIGNALS:
  // The slot changed: a window recorded, or the recorded one closed.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void record(QQuickWindow* window);

  MainWindowFactory factory_;
  QPointer<QQuickWindow> window_;
};

}  // namespace lumivore::app_state
