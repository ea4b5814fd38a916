/*
 * Serves two hooks that an outside test switches on through the environment: pinning the clock to
 * a millisecond count, and dumping every Quick window's item tree as JSON on request. The dump
 * walks each window's content item recursively. Only items with an object name get an entry,
 * holding their scene position, size, readable properties and the visible texts beneath them,
 * while the children of unnamed items are still visited. A timer checks every 100 ms for a request
 * file beside the target path and rewrites the target in one step before deleting the request.
 */
#include "shell/test_hooks.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>

#include "base/env.h"
#include "format/clock.h"

namespace lumivore::shell {
namespace {

using namespace std::chrono_literals;

// The readable state of an item: what a person would see of it.
void add_state(const QQuickItem& item, QJsonObject& out) {
  // A property the item's class lacks reads as an invalid variant and is skipped, so each entry
  // carries only the keys its class has.
  for (const char* name : {"text", "label", "on", "checked", "currentIndex", "count", "value", "title"}) {
    const QVariant value = item.property(name);
    if (!value.isValid()) continue;
    out.insert(QLatin1String(name), QJsonValue::fromVariant(value));
  }
}

// The visible texts below `item`, in tree order: what its unnamed parts say.
void add_texts(const QQuickItem& item, QJsonArray& out) {
  for (const QQuickItem* child : item.childItems()) {
    if (!child->isVisible()) continue;
    const QVariant text = child->property("text");
    // Only non-empty string texts count, yet the child's subtree is searched even when its own
    // text is skipped; an invisible child stops the descent below it.
    if (text.metaType() == QMetaType::fromType<QString>() && !text.toString().isEmpty()) out.append(text.toString());
    add_texts(*child, out);
  }
}

void add_items(const QQuickItem& item, int depth, QJsonArray& out) {
  if (!item.objectName().isEmpty()) {
    // Scene coordinates, so positions of items nested at any depth compare directly across the
    // whole window.
    const QPointF at = item.mapToScene(QPointF(0, 0));
    QJsonObject entry{{"name", item.objectName()},
                      {"class", QString::fromLatin1(item.metaObject()->className())},
                      {"depth", depth},
                      {"visible", item.isVisible()},
                      {"x", at.x()},
                      {"y", at.y()},
                      {"w", item.width()},
                      {"h", item.height()}};
    add_state(item, entry);
    QJsonArray texts;
    if (item.isVisible()) add_texts(item, texts);
    entry.insert(QStringLiteral("texts"), texts);
    out.append(entry);
  }
  // Children are visited whether or not this item is named, each one level deeper, so depth counts
  // tree levels rather than named ancestors.
  for (const QQuickItem* child : item.childItems()) add_items(*child, depth + 1, out);
}

QJsonDocument item_tree() {
  QJsonArray windows;
  for (QWindow* top : QGuiApplication::topLevelWindows()) {
    auto* window = qobject_cast<QQuickWindow*>(top);
    // A top-level window that is not a Quick window has no content item to walk and is left out of
    // the dump.
    if (window == nullptr) continue;
    QJsonArray items;
    add_items(*window->contentItem(), 0, items);
    windows.append(QJsonObject{{"name", window->objectName()},
                               {"title", window->title()},
                               {"visible", window->isVisible()},
                               {"color", window->color().name(QColor::HexArgb)},
                               {"id", QString::number(window->winId())},
                               {"width", window->width()},
                               {"height", window->height()},
                               {"items", items}});
  }
  return QJsonDocument(QJsonObject{{"windows", windows}});
}

}  // namespace

void pin_clock_from_env() {
  const std::optional<std::string> value = lumivore_core::getenv_str("LUMIVORE_NOW");
  if (!value) return;
  std::int64_t ms = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), ms);
  // The clock is pinned only when the whole value parses as an integer: "1700000000000" pins,
  // while "17x", an empty value or an overflowing number leave the clock as it is.
  if (error == std::errc() && end == value->data() + value->size()) ui::pin_clock(ms);
}

void start_item_tree_probe(QObject& context) {
  const std::optional<std::string> path = lumivore_core::getenv_str("LUMIVORE_ITEM_TREE");
  if (!path) return;
  const QString target = QString::fromStdString(*path);
  auto* timer = new QTimer(&context);
  // The timer is also the lambda's context, so polling ends when `context` deletes the timer.
  QObject::connect(timer, &QTimer::timeout, timer, [target] {
    const QString want = target + QStringLiteral(".want");
    // Until a test creates the .want file, each tick costs one file check and nothing more.
    if (!QFile::exists(want)) return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a reader never
    // sees a half-written dump.
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(item_tree().toJson(QJsonDocument::Compact));
      file.commit();
    }
    // The request is removed even when opening failed, so a failing dump is not retried on every
    // tick and the test sees the request vanish either way.
    QFile::remove(want);
  });
  timer->start(100ms);
}

}  // namespace lumivore::shell
