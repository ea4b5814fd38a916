// The object that hands the back end to QML. It is made in C++ before any
// QML file loads, so views never see it half-built.
#pragma once

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ai/ai.h"
#include "commands/menu_bar.h"
#include "shell/app_state.h"
#include "store/store.h"

namespace lumivore::shell {

class Root : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString version READ version CONSTANT)
  // Set before any QML loads; none in a view loaded without a launch.
  Q_PROPERTY(lumivore::store::Store* store READ store CONSTANT)
  Q_PROPERTY(lumivore::shell::AppState* appState READ app_state CONSTANT)
  Q_PROPERTY(lumivore::commands::MenuBarModel* menuBar READ menu_bar CONSTANT)
  // The AI entity; none without a launch. Each main window has its view
  // models as a property of its own.
  Q_PROPERTY(lumivore::ai::Ai* ai READ ai CONSTANT)

 public:
  // No default: the engine then asks `create` for the singleton (Qt 6.4
  // prefers a default constructor to the factory).
  explicit Root(QObject* parent);

  // The engine asks for the singleton through this; it hands out the one
  // instance made at start-up and keeps ownership in C++.
  static Root* create(QQmlEngine*, QJSEngine*);
  static void set_instance(Root* root);
  static Root* instance() { return instance_; }

  QString version() const;
  store::Store* store() const { return store_; }
  AppState* app_state() const { return app_state_; }
  // Built with the root, every flag off; rebuilt when the flags change.
  commands::MenuBarModel* menu_bar() { return &menu_bar_; }
  // Launch only, before the engine exists.
  void set_back_end(store::Store* store, AppState* app_state) {
    store_ = store;
    app_state_ = app_state;
  }
  ai::Ai* ai() const { return ai_; }
  void set_ai(ai::Ai* ai) { ai_ = ai; }

 private:
  static Root* instance_;
  store::Store* store_ = nullptr;
  AppState* app_state_ = nullptr;
  ai::Ai* ai_ = nullptr;
  commands::MenuBarModel menu_bar_;
};

}  // namespace lumivore::shell
