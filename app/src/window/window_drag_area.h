// The pane band's window drag: a press on the band followed by a move
// starts the system's window move, a click does nothing else, a double click
// toggles maximised. Linux has no per-window title-bar setting, so the
// double click always toggles maximised.
#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace lumivore::window {

class WindowDragArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit WindowDragArea(QQuickItem* parent = nullptr);

  // Whether a press is waiting for its first move. Nobody is notified when
  // it changes; nothing is drawn differently.
  bool drag_pending() const { return drag_pending_; }

 protected:
  // What the band asks of its window; tests stand in for the window here.
  virtual void start_window_move();
  virtual void toggle_maximised();

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  bool drag_pending_ = false;
};

}  // namespace lumivore::window
