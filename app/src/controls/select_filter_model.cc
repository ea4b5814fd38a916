/*
 * Keeps the filtered view of a string list as rows_, the source indexes that pass the match, in
 * their original order. Changing the items, the query or the match rule rebuilds it through
 * refilter with a full model reset, which also puts the highlight on the first row. The highlight
 * is a row of the filtered list, while marked is a source index, so resetHighlight has to search
 * rows_ for the marked entry.
 */
#include "controls/select_filter_model.h"

#include <algorithm>

namespace lumivore::controls {

bool label_contains(const QString& label, const QString& query) {
  return label.contains(query.trimmed(), Qt::CaseInsensitive);
}

SelectFilterModel::SelectFilterModel(QObject* parent) : QAbstractListModel(parent) {}

int SelectFilterModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SelectFilterModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int source = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
      return items_.at(source);
    case SourceIndexRole:
      return source;
    case MarkedRole:
      // Compares source indexes, so the marked entry keeps its mark under any filter.
      return source == marked_;
    default:
      return {};
  }
}

QHash<int, QByteArray> SelectFilterModel::roleNames() const {
  return {{LabelRole, "label"}, {SourceIndexRole, "sourceIndex"}, {MarkedRole, "marked"}};
}

void SelectFilterModel::set_items(const QStringList& items) {
  if (items == items_) return;
  items_ = items;
  Q_EMIT itemsChanged();
  refilter();
}

void SelectFilterModel::set_query(const QString& query) {
  if (query == query_) return;
  query_ = query;
  Q_EMIT queryChanged();
  refilter();
}

void SelectFilterModel::set_marked(int marked) {
  if (marked == marked_) return;
  marked_ = marked;
  Q_EMIT markedChanged();
  // Marking leaves the rows alone, so only MarkedRole is refreshed across the shown rows; the
  // empty check keeps index(-1) out.
  if (!rows_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {MarkedRole});
}

void SelectFilterModel::set_match(SelectMatch match) {
  match_ = std::move(match);
  refilter();
}

void SelectFilterModel::refilter() {
  const int before = rowCount();
  beginResetModel();
  rows_.clear();
  for (int i = 0; i < items_.size(); ++i) {
    // A blank or whitespace-only query shows every item; otherwise the match receives the
    // untrimmed query, and only label_contains trims it itself.
    if (query_.trimmed().isEmpty() || match_(items_.at(i), query_)) rows_.push_back(i);
  }
  endResetModel();
  if (rowCount() != before) Q_EMIT countChanged();
  // A new search starts at its first match.
  put_highlight(rows_.empty() ? -1 : 0);
}

void SelectFilterModel::put_highlight(int row) {
  if (row == highlight_) return;
  highlight_ = row;
  Q_EMIT highlightChanged();
}

void SelectFilterModel::moveHighlight(int step) {
  if (rows_.empty()) return;
  put_highlight(std::clamp(highlight_ + step, 0, rowCount() - 1));
}

void SelectFilterModel::setHighlight(int row) {
  if (row >= 0 && row < rowCount()) put_highlight(row);
}

void SelectFilterModel::resetHighlight() {
  const auto at = std::find(rows_.begin(), rows_.end(), marked_);
  // Example: items a1 b2 a3 a4 under query "a" give rows {0, 2, 3}, so marked 2 stands at row 1.
  put_highlight(at != rows_.end() ? static_cast<int>(at - rows_.begin()) : rows_.empty() ? -1 : 0);
}

int SelectFilterModel::sourceIndex(int row) const {
  return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)] : -1;
}

QString SelectFilterModel::label(int row) const {
  const int source = sourceIndex(row);
  return source < 0 ? QString() : items_.at(source);
}

}  // namespace lumivore::controls
