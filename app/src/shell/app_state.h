// The application's global state: which session or page a later open of
// the main window should show, the Store and AI entities, and the main
// window while one is open. Its operations come with the window's rules.
#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include "app_state/main_window_slot.h"
#include "app_state/navigation_requests.h"
#include "store/store.h"

namespace lumivore::shell {

class AppState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at launch")

 public:
  // `factory` makes the main window when the slot holds none.
  AppState(store::Store* store, QObject* ai, app_state::MainWindowFactory factory, QObject* parent = nullptr);

  store::Store* store() const { return store_; }
  QObject* ai() const { return ai_; }

  app_state::MainWindowSlot& main_window_slot() { return slot_; }
  QQuickWindow* main_window() const { return slot_.window(); }

  // The pending page and session; their changes are this object's.
  app_state::NavigationRequests navigation;

 Q_SIGNALS:
  void changed();

 private:
  store::Store* store_;
  QObject* ai_;  // none until the AI entity exists
  app_state::MainWindowSlot slot_;
};

}  // namespace lumivore::shell
