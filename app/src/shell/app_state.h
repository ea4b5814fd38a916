// The application's global state: which session or page a later open of
// the main window should show, the Store and AI entities, and the main
// window while one is open. Its operations come with the window's rules.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "shell/store.h"

namespace lumivore::shell {

class AppState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at launch")

 public:
  AppState(store::Store* store, QObject* ai, QObject* parent = nullptr)
      : QObject(parent), store_(store), ai_(ai) {}

  store::Store* store() const { return store_; }
  QObject* ai() const { return ai_; }

  QQuickWindow* main_window() const { return main_window_; }
  void set_main_window(QQuickWindow* window) { main_window_ = window; }

  const std::optional<QString>& pending_session() const { return pending_session_; }
  void set_pending_session(std::optional<QString> key) { pending_session_ = std::move(key); }
  const std::optional<int>& pending_page() const { return pending_page_; }
  void set_pending_page(std::optional<int> page) { pending_page_ = page; }

 private:
  std::optional<QString> pending_session_;
  store::Store* store_;
  QObject* ai_;  // none until the AI entity exists
  QPointer<QQuickWindow> main_window_;
  std::optional<int> pending_page_;
};

}  // namespace lumivore::shell
