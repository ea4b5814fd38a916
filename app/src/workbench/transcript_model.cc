#include "workbench/transcript_model.h"

#include <iterator>

namespace lumivore::workbench {

TranscriptModel::TranscriptModel(QObject* parent) : QAbstractListModel(parent) {}

int TranscriptModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const TranscriptEntry& entry = rows_[row];
  switch (role) {
    case KindRole:
      return static_cast<int>(entry.kind);
    case FirstPositionRole:
      return static_cast<qlonglong>(first_seq(entry));
    case LastPositionRole:
      return static_cast<qlonglong>(last_seq(entry));
    case ExpandedRole:
      return expanded_.contains(row);
    case GroupRole:
      return entry.kind == EntryKind::Turn;
    default:
      return {};
  }
}

QHash<int, QByteArray> TranscriptModel::roleNames() const {
  return {{KindRole, "kind"},
          {FirstPositionRole, "firstPosition"},
          {LastPositionRole, "lastPosition"},
          {ExpandedRole, "expanded"},
          {GroupRole, "group"}};
}

void TranscriptModel::reset(std::vector<TranscriptEntry> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  expanded_.clear();
  endResetModel();
}

void TranscriptModel::splice(std::vector<TranscriptEntry> rows, std::size_t from, std::size_t tail,
                             std::set<std::size_t> expanded) {
  const std::size_t old_end = rows_.size() - tail;
  const std::size_t new_end = rows.size() - tail;
  if (old_end > from) {
    beginRemoveRows({}, static_cast<int>(from), static_cast<int>(old_end - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.begin() + static_cast<std::ptrdiff_t>(old_end));
    // Unfolded rows the removal took are gone before the view asks again.
    std::erase_if(expanded_, [&](std::size_t r) { return r >= from; });
    endRemoveRows();
  }
  if (new_end > from) {
    beginInsertRows({}, static_cast<int>(from), static_cast<int>(new_end - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(from),
                 std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(from)),
                 std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(new_end)));
    expanded_ = std::move(expanded);
    endInsertRows();
  } else {
    expanded_ = std::move(expanded);
  }
  // The tail rows kept their content; only their unfolded marks may move.
  if (tail > 0) {
    const auto first_tail = static_cast<int>(rows_.size() - tail);
    Q_EMIT dataChanged(index(first_tail), index(static_cast<int>(rows_.size()) - 1), {ExpandedRole});
  }
}

void TranscriptModel::toggle(std::size_t row) {
  if (row >= rows_.size()) return;
  if (!expanded_.erase(row)) expanded_.insert(row);
  const QModelIndex at = index(static_cast<int>(row));
  Q_EMIT dataChanged(at, at, {ExpandedRole});
}

}  // namespace lumivore::workbench
