// The status item's menu entries: native actions made from a text, an
// enabled flag and an optional key accelerator, owned by their menu.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

#include <optional>

namespace lumivore::shell {

QAction* add_status_action(QMenu& menu, const QString& text, bool enabled,
                           const std::optional<QKeySequence>& accelerator = std::nullopt);
// The same placed before `before` (appended when it is null).
QAction* insert_status_action(QMenu& menu, QAction* before, const QString& text, bool enabled);

}  // namespace lumivore::shell
