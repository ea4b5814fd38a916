/*
 * A flat list model over the tooltip rows: set_rows swaps the whole list inside a model reset, and
 * QML reads each row's swatch, label and value through the role names below.
 */
#include "controls/chart_tip_rows.h"

#include "theme/theme.h"

namespace lumivore::controls {

void ChartTipRows::set_rows(std::vector<ChartTipRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int ChartTipRows::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has children, which keeps the list flat.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChartTipRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const ChartTipRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    // The swatch is resolved against the current theme's palette at each read, not when the rows
    // are set.
    case SwatchRole: return row.swatch.resolve(theme::Theme::instance().palette());
    case LabelRole: return row.label;
    case ValueRole: return row.value;
    default: return {};
  }
}

QHash<int, QByteArray> ChartTipRows::roleNames() const {
  return {{SwatchRole, "swatch"}, {LabelRole, "label"}, {ValueRole, "value"}};
}

}  // namespace lumivore::controls
