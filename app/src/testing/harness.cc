/*
 * Provides test helpers over Qt Quick. A message collector is shared by the whole process and
 * installed by MessageGuard. A view loader sets up the engine, waits for the window to be exposed
 * and renders one frame. Recursive searches through visual children find an item by name, by hit
 * position, or by rich text. Thin wrappers send mouse, key and input-method events to a window or
 * to its focus object. Every guard uses the same static collector, so a second guard clears the
 * messages of the first.
 */
#include "testing/harness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <mutex>

#include "controls/markdown_document.h"
#include "shell/startup.h"

namespace lumivore::testing {
namespace {

// The guard's messages; one guard at a time. Messages may come from any
// thread (a pool job, the renderer), hence the lock.
struct Collected {
  std::mutex mutex;
  QStringList messages;
};

Collected& collected() {
  // This is a function-local static, created on first use and shared by every guard and every
  // thread.
  static Collected instance;
  return instance;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Debug and info messages are neither recorded nor handed to the previous handler.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  Collected& c = collected();
  std::lock_guard lock(c.mutex);
  c.messages.append(message);
}

}  // namespace

MessageGuard::MessageGuard() {
  {
    // Clears under the lock before the handler goes in, so messages from an earlier guard do not
    // carry over.
    std::lock_guard lock(collected().mutex);
    collected().messages.clear();
  }
  // Keeps whatever handler was installed before, so the destructor can restore it.
  previous_ = qInstallMessageHandler(collect);
}

MessageGuard::~MessageGuard() { qInstallMessageHandler(previous_); }

QStringList MessageGuard::messages() const {
  std::lock_guard lock(collected().mutex);
  return collected().messages;
}

lumivore_core::Result<std::unique_ptr<QQuickView>> load_view(const QUrl& url, const QVariantMap& properties,
                                                            QSize size) {
  auto view = std::make_unique<QQuickView>();
  // The engine is prepared before the properties and the source are set, so the QML loads into an
  // engine that is already set up.
  shell::prepare_engine(*view->engine());
  // The root item follows the view's size, so the resize below also sizes the root.
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  // Initial properties must be set before setSource; they apply when the root object is created.
  view->setInitialProperties(properties);
  view->resize(size);
  view->setSource(url);
  // Both checks are needed: a Ready status with no root object still fails, with the engine's
  // errors joined by "; ".
  if (view->status() != QQuickView::Ready || view->rootObject() == nullptr) {
    QStringList texts;
    for (const QQmlError& error : view->errors()) texts.append(error.toString());
    return lumivore_core::fail("load " + url.toString().toStdString() + ": " + texts.join("; ").toStdString());
  }
  view->show();
  // Fails if the window is not exposed within QTest's default timeout.
  if (!QTest::qWaitForWindowExposed(view.get())) return lumivore_core::fail("window never exposed");
  // Renders one frame and discards the image.
  view->grabWindow();
  return view;
}

QImage grab(QQuickView& view) { return view.grabWindow(); }

// Searches depth-first in pre-order: the root itself first, then each child's subtree in
// childItems order.
QQuickItem* find_item(QQuickItem* root, const QString& object_name) {
  if (root == nullptr) return nullptr;
  if (root->objectName() == object_name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = find_item(child, object_name)) return found;
  }
  return nullptr;
}

namespace {

bool takes_pointer(QQuickItem* item) {
  // An item takes pointer input if it accepts any mouse button. Failing that, any child object
  // that inherits QQuickPointerHandler counts.
  if (item->acceptedMouseButtons() != Qt::NoButton) return true;
  for (QObject* child : item->children()) {
    if (child->inherits("QQuickPointerHandler")) return true;
  }
  return false;
}

}  // namespace

QQuickItem* topmost_item_at(QQuickItem* root, QPointF point) {
  // Hidden or disabled items are skipped together with their whole subtrees.
  if (root == nullptr || !root->isVisible() || !root->isEnabled()) return nullptr;
  const QPointF local = root->mapFromScene(point);
  const bool inside = root->contains(local);
  // Only a clipping item cuts off children outside its bounds. The children of an item that does
  // not clip can still be hit outside it.
  if (root->clip() && !inside) return nullptr;
  // childItems() is in paint order once sorted by z; the last painted wins.
  QList<QQuickItem*> children = root->childItems();
  // stable_sort keeps declaration order among items with equal z, so a later sibling still sorts
  // last and is tried first.
  std::stable_sort(children.begin(), children.end(),
                   [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (QQuickItem* found = topmost_item_at(*it, point)) return found;
  }
  // Children take precedence. The item itself is returned only if the point is inside it and it
  // takes pointer input.
  return inside && takes_pointer(root) ? root : nullptr;
}

QStringList non_plain_texts(QQuickItem* root) {
  QStringList found;
  if (root == nullptr) return found;
  if (root->inherits("QQuickText") || root->inherits("QQuickTextEdit")) {
    // Text.PlainText is 0 in every text element's enumeration. The Markdown
    // view's text is the one rich text allowed: it loads no resource.
    if (root->property("textFormat").toInt() != 0 && !controls::is_markdown_view_text(root)) {
      // Reports the objectName, or the class name when the item has none.
      found.append(root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className())
                                                : root->objectName());
    }
  }
  // Descends into every child, whether or not the parent matched.
  for (QQuickItem* child : root->childItems()) found.append(non_plain_texts(child));
  return found;
}

void click(QQuickWindow& window, QPointF point, Qt::MouseButton button) {
  // toPoint rounds the point to whole pixels, as it does in every wrapper below.
  QTest::mouseClick(&window, button, Qt::NoModifier, point.toPoint());
}

void press(QQuickWindow& window, QPointF point, Qt::MouseButton button) {
  QTest::mousePress(&window, button, Qt::NoModifier, point.toPoint());
}

void move_to(QQuickWindow& window, QPointF point) { QTest::mouseMove(&window, point.toPoint()); }

void release(QQuickWindow& window, QPointF point, Qt::MouseButton button) {
  QTest::mouseRelease(&window, button, Qt::NoModifier, point.toPoint());
}

void double_click(QQuickWindow& window, QPointF point) {
  QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

void type_text(QQuickWindow& window, const QString& text) {
  for (const QChar c : text) {
    // Key code 0 with the character as its text delivers text input without any mapped key.
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&window, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&window, &up);
  }
}

void key(QQuickWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(&window, key, modifiers);
}

void preedit(QQuickWindow& window, const QString& text) {
  // The event goes to the window's focus object; with no focus object nothing is sent.
  QObject* target = window.focusObject();
  if (target == nullptr) return;
  // The attribute list is empty: the preedit string carries no cursor and no formatting.
  QInputMethodEvent event(text, {});
  QCoreApplication::sendEvent(target, &event);
}

void commit(QQuickWindow& window, const QString& text) {
  QObject* target = window.focusObject();
  if (target == nullptr) return;
  // A default event with only a commit string set; its preedit is empty.
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace lumivore::testing
