/*
 * Holds a single main window: it is made through the factory on first open, given a title, minimum
 * size, size and centred position, and then brought forward. Later opens only raise it. An event
 * filter empties the slot when that window closes, and `changed` is emitted when a window is
 * recorded, closed or destroyed.
 */
#include "app_state/main_window_slot.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

#include "app_state/window_size.h"

namespace lumivore::app_state {

void bring_to_front(QQuickWindow& window) {
  // A minimized window is restored first, because `show` alone would leave it minimized.
  if (window.visibility() == QWindow::Minimized) window.showNormal();
  window.show();
  // Offscreen and minimal platforms stack no windows and warn on raise().
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) window.raise();
  window.requestActivate();
}

void configure_main_window(QQuickWindow& window, QSize size) {
  window.setTitle(QStringLiteral("Lumivore"));
  window.setMinimumSize(kMinimumWindowSize);
  window.resize(size);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // For example, an available area of 1920 x 1080 at the origin has its centre at (959, 539). A
    // 1600 x 1000 window then goes to (159, 39).
    window.setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
}

MainWindowSlot::MainWindowSlot(MainWindowFactory factory, QObject* parent)
    : QObject(parent), factory_(std::move(factory)) {}

void MainWindowSlot::open_main_window() {
  // When a window is open, the factory is not called again.
  if (window_) {
    bring_to_front(*window_);
    return;
  }
  lumivore_core::Result<QQuickWindow*> made = factory_();
  if (!made) {
    // After a failure nothing is recorded, so the next open calls the factory again.
    std::fprintf(stderr, "[window] %s\n", made.error().outermost().c_str());
    return;
  }
  QQuickWindow* window = *made;
  configure_main_window(*window, window_size_from_environment());
  record(window);
  bring_to_front(*window);
}

void MainWindowSlot::record(QQuickWindow* window) {
  window_ = window;
  // The slot empties on this window's close (or destruction), never on
  // another window's.
  window->installEventFilter(this);
  // On destruction the `QPointer` clears itself. Emitting `changed` lets listeners read the new
  // null window.
  connect(window, &QObject::destroyed, this, [this] { Q_EMIT changed(); });
  Q_EMIT changed();
}

bool MainWindowSlot::eventFilter(QObject* watched, QEvent* event) {
  // Only the recorded window's close clears the slot. Removing the filter stops a closed window
  // from affecting a later recorded one.
  if (event->type() == QEvent::Close && watched == window_.data()) {
    watched->removeEventFilter(this);
    window_.clear();
    Q_EMIT changed();
  }
  // The close event is passed on, not consumed, so the window still closes.
  return QObject::eventFilter(watched, event);
}

}  // namespace lumivore::app_state
