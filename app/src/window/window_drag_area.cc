/*
 * Turns left-button input on a QML item into window requests. A press arms drag_pending_. The
 * first move after it starts the system move and disarms it, and a release, a lost grab or a
 * double click also disarm it. A double click switches the window between maximised and normal.
 */
#include "window/window_drag_area.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace lumivore::window {

WindowDragArea::WindowDragArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
}

void WindowDragArea::start_window_move() {
  if (QQuickWindow* w = window()) w->startSystemMove();
}

void WindowDragArea::toggle_maximised() {
  QQuickWindow* w = window();
  if (w == nullptr) return;
  if (w->visibility() == QWindow::Maximized) {
    w->showNormal();
  } else {
    w->showMaximized();
  }
}

void WindowDragArea::mousePressEvent(QMouseEvent* event) {
  // Other buttons are ignored, so their events go on to the items beneath.
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  drag_pending_ = true;
  event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // The second press of a double click never starts a drag.
  drag_pending_ = false;
  toggle_maximised();
  event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event) {
  // Clearing the flag first means later moves during the same press start nothing more.
  if (drag_pending_) {
    drag_pending_ = false;
    start_window_move();
  }
  event->accept();
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event) {
  drag_pending_ = false;
  event->accept();
}

void WindowDragArea::mouseUngrabEvent() { drag_pending_ = false; }

}  // namespace lumivore::window
