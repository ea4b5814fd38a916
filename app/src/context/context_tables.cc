/*
 * Implements the context view's two flat list models over vectors of preformatted rows. Both use
 * one replacement routine and one bounds-checked row lookup. The routine signals nothing when the
 * rows are equal, signals a change over all rows when the count stays the same, and resets the
 * model otherwise. Each role maps to the name listed in roleNames, and the UI reads it by that
 * name.
 */
#include "context/context_tables.h"

namespace lumivore::context_view {
namespace {

// Rows of the same count change in place, so the view keeps its delegates
// and only rebinds them; another count builds the list anew.
template <class Model, class Row>
void replace_rows(Model& model, std::vector<Row>& rows, std::vector<Row> next, auto begin_reset, auto end_reset) {
  // Equal rows send no signal at all.
  if (next == rows) return;
  if (next.size() == rows.size()) {
    rows = std::move(next);
    // Reaching here with equal sizes means the vectors differ, so they hold at least one row and
    // the last index is valid.
    Q_EMIT model.dataChanged(model.index(0), model.index(static_cast<int>(rows.size()) - 1));
    return;
  }
  // The begin and end calls bracket the swap, so attached views never see the new row count while
  // the model still reports the old one.
  begin_reset();
  rows = std::move(next);
  end_reset();
}

template <class Row>
const Row* row_at(const std::vector<Row>& rows, const QModelIndex& index) {
  // An invalid or out-of-range index gives null, which data turns into an empty QVariant.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows.size()) return nullptr;
  return &rows[static_cast<std::size_t>(index.row())];
}

}  // namespace

int PartTableModel::rowCount(const QModelIndex& parent) const {
  // A flat list: any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PartTableModel::data(const QModelIndex& index, int role) const {
  const PartRow* row = row_at(rows_, index);
  if (row == nullptr) return {};
  switch (role) {
    case KindRole: return row->kind;
    case LabelRole: return row->label;
    case TokensRole: return row->tokens;
    case ShareRole: return row->share;
    default: return {};
  }
}

QHash<int, QByteArray> PartTableModel::roleNames() const {
  return {{KindRole, "kind"}, {LabelRole, "label"}, {TokensRole, "tokens"}, {ShareRole, "share"}};
}

void PartTableModel::reset(std::vector<PartRow> rows) {
  replace_rows(*this, rows_, std::move(rows), [this] { beginResetModel(); }, [this] { endResetModel(); });
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
  const ItemRow* row = row_at(rows_, index);
  if (row == nullptr) return {};
  switch (role) {
    case KindRole: return row->kind;
    case TokensRole: return row->tokens;
    case TimeRole: return row->time;
    case LabelRole: return row->label;
    // Returned as qlonglong so the 64-bit position keeps its full value.
    case PositionRole: return static_cast<qlonglong>(row->position);
    // Derived from the position: the default of -1 gives false.
    case HasMessageRole: return row->position >= 0;
    default: return {};
  }
}

QHash<int, QByteArray> ItemTableModel::roleNames() const {
  return {{KindRole, "kind"},   {TokensRole, "tokens"},     {TimeRole, "time"},
          {LabelRole, "label"}, {PositionRole, "position"}, {HasMessageRole, "hasMessage"}};
}

void ItemTableModel::reset(std::vector<ItemRow> rows) {
  replace_rows(*this, rows_, std::move(rows), [this] { beginResetModel(); }, [this] { endResetModel(); });
}

}  // namespace lumivore::context_view
