// Helpers for tests that load and drive views offscreen: a view loader, a
// message guard that fails on any warning, item lookup by objectName and by
// position, input events and window grabs.
#pragma once

#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "base/error.h"

namespace lumivore::testing {

// Collects every warning, critical and fatal message while it lives.
// Debug and info messages pass through. Nothing is allowed by default: the
// platform's own messages must not appear either.
class MessageGuard {
 public:
  MessageGuard();
  ~MessageGuard();
  MessageGuard(const MessageGuard&) = delete;
  MessageGuard& operator=(const MessageGuard&) = delete;

  QStringList messages() const;

 private:
  QtMessageHandler previous_;
};

// Loads a QML file whose root is an Item into an offscreen window of `size`,
// with the module's image providers, and renders one frame. Load errors come
// back as an error listing the engine's messages.
lumivore_core::Result<std::unique_ptr<QQuickView>> load_view(const QUrl& url, const QVariantMap& properties,
                                                            QSize size);

// Renders the window once more and returns its pixels.
QImage grab(QQuickView& view);

// The first item named `object_name` below `root`, searched through visual
// children (delegates are not QObject children of their view).
QQuickItem* find_item(QQuickItem* root, const QString& object_name);

// The topmost visible item under `point` (scene coordinates) that accepts
// mouse buttons or has a pointer handler; null when none.
QQuickItem* topmost_item_at(QQuickItem* root, QPointF point);

// Every Text below `root` that does not render plain text, by objectName
// (or class name when it has none).
QStringList non_plain_texts(QQuickItem* root);

// Input, sent as the window system would.
void click(QQuickWindow& window, QPointF point, Qt::MouseButton button = Qt::LeftButton);
void press(QQuickWindow& window, QPointF point, Qt::MouseButton button = Qt::LeftButton);
void move_to(QQuickWindow& window, QPointF point);
void release(QQuickWindow& window, QPointF point, Qt::MouseButton button = Qt::LeftButton);
void double_click(QQuickWindow& window, QPointF point);
// One key press and release per character, each with its text.
void type_text(QQuickWindow& window, const QString& text);
void key(QQuickWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Input-method composition on the focused item.
void preedit(QQuickWindow& window, const QString& text);
void commit(QQuickWindow& window, const QString& text);

}  // namespace lumivore::testing
