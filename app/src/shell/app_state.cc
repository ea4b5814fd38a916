/*
 * Builds the global state and re-emits both the navigation requests' and the main window slot's
 * changes as its own changed signal.
 */
#include "shell/app_state.h"

#include <utility>

namespace lumivore::shell {

AppState::AppState(store::Store* store, QObject* ai, app_state::MainWindowFactory factory, QObject* parent)
    : QObject(parent), store_(store), ai_(ai), slot_(std::move(factory)) {
  connect(&navigation, &app_state::NavigationRequests::changed, this, &AppState::changed);
  connect(&slot_, &app_state::MainWindowSlot::changed, this, &AppState::changed);
}

}  // namespace lumivore::shell
