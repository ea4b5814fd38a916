// A list model over a vector of rows that turns into a new answer by
// smaller changes than a reset, so the view keeps its delegates: the steps
// of `row_steps` for the same rows answered again, and a rewrite in place
// for other rows altogether.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "workbench/row_steps.h"

namespace lumivore::workbench {

class SteppedListModel : public QAbstractListModel {
  // Registered so that QML's tools see the models below as item models.
  Q_OBJECT
  QML_ANONYMOUS

 protected:
  using QAbstractListModel::QAbstractListModel;

  // Applies `steps` to `rows`; an insertion takes its rows from `after`
  // and calls `inserted(row)` for each before the view is told.
  template <typename Row, typename Inserted>
  void apply_row_steps(std::vector<Row>& rows, const std::vector<Row>& after, std::span<const RowStep> steps,
                       Inserted&& inserted) {
    for (const RowStep& step : steps) {
      const auto at = static_cast<std::ptrdiff_t>(step.at);
      const auto count = static_cast<std::ptrdiff_t>(step.count);
      switch (step.kind) {
        case RowStep::Kind::Remove:
          beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at + count - 1));
          rows.erase(rows.begin() + at, rows.begin() + at + count);
          endRemoveRows();
          break;
        case RowStep::Kind::Insert:
          beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + count - 1));
          rows.insert(rows.begin() + at, after.begin() + at, after.begin() + at + count);
          for (auto i = at; i < at + count; ++i) inserted(static_cast<std::size_t>(i));
          endInsertRows();
          break;
        case RowStep::Kind::Move: {
          const auto from = static_cast<std::ptrdiff_t>(step.from);
          beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(at));
          std::rotate(rows.begin() + at, rows.begin() + from, rows.begin() + from + 1);
          endMoveRows();
          break;
        }
      }
    }
  }

  // `rows` becomes `after` row by row: the rows both have change in place
  // (their delegates are bound again, none is made anew), the rest are
  // removed or inserted at the end. `swap` runs between the removal and
  // the insertion, when the model's other state may follow the new rows.
  template <typename Row, typename Swap>
  void rewrite_rows(std::vector<Row>& rows, std::vector<Row> after, Swap&& swap) {
    const std::size_t kept = std::min(rows.size(), after.size());
    if (rows.size() > kept) {
      beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(rows.size()) - 1);
      rows.resize(kept);
      endRemoveRows();
    }
    const std::size_t added = after.size() - kept;
    if (added > 0) beginInsertRows({}, static_cast<int>(kept), static_cast<int>(after.size()) - 1);
    rows = std::move(after);
    swap();
    if (added > 0) endInsertRows();
    if (kept > 0) Q_EMIT dataChanged(index(0), index(static_cast<int>(kept) - 1));
  }
};

}  // namespace lumivore::workbench
