/*
 * Keeps the latest list pane state and tells the view only when it differs from the last one.
 */
#include "workbench/list_pane_model.h"

#include <QVariantMap>

#include <utility>

namespace lumivore::workbench {

void ListPaneModel::update(ListPaneState state) {
  if (state == state_) return;
  state_ = std::move(state);
  Q_EMIT changed();
}

QVariantList ListPaneModel::range_options() const {
  QVariantList options;
  // Values are days, and 0 stands for all time.
  for (const auto& [days, label] : {std::pair{0, "全部时间"}, std::pair{30, "30 天"}, std::pair{7, "7 天"}}) {
    options.append(QVariantMap{{QStringLiteral("value"), days}, {QStringLiteral("label"), QString::fromUtf8(label)}});
  }
  return options;
}

}  // namespace lumivore::workbench
