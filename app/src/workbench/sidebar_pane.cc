/*
 * Holds the sidebar's state beside its rows for QML, signalling changed only when an update brings
 * a different state.
 */
#include "workbench/sidebar_pane.h"

#include <utility>

#include "version/version.h"

namespace lumivore::workbench {

// The version line is built once here; its property is CONSTANT.
SidebarPane::SidebarPane(QObject* parent)
    : QObject(parent), version_(QString::fromStdString(workbench::version_line(version::kVersion))) {}

void SidebarPane::update(SidebarPaneState state) {
  if (state == state_) return;
  state_ = std::move(state);
  Q_EMIT changed();
}

}  // namespace lumivore::workbench
