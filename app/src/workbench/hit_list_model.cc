/*
 * Serves the search's hit groups to QML, one row per group, with each role read from its group
 * when asked. reset swaps in new rows and clears any error, while fail empties the rows and keeps
 * the error. failureChanged fires only when the error actually changes. The selection is held as a
 * session key, so it lasts across a reset, and only rows with the old or new key are told to
 * redraw.
 */
#include "workbench/hit_list_model.h"

#include <utility>

#include "format/time_labels.h"
#include "workbench/row_texts.h"

namespace lumivore::workbench {

HitListModel::HitListModel(QObject* parent) : QAbstractListModel(parent) {}

int HitListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(groups_.size());
}

QVariant HitListModel::data(const QModelIndex& index, int role) const {
  // Refuses indexes from another model or out of range before the row is used to index groups_.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const HitGroup& group = groups_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return QString::fromStdString(group.session.key);
    case SelectedRole:
      // False when nothing is selected, since an empty optional never equals a key.
      return selected_ == group.session.key;
    case TitleRole:
      return QString::fromStdString(group.session.title);
    case SnippetRole:
      return QString::fromStdString(group.snippet);
    case MatchCountRole:
      return static_cast<int>(group.positions.size());
    case ParentTitleRole:
      return group.parent_title ? QString::fromStdString(*group.parent_title) : QString();
    case ShownTitleRole:
      return QString::fromStdString(hit_row_title(group));
    case AgentRole:
      return static_cast<int>(group.session.agent.ordinal());
    case CountTextRole:
      return QString::fromStdString(hit_count_text(group));
    case TimeTextRole: {
      const std::optional<std::int64_t> time = hit_time(group);
      return time ? QString::fromStdString(ui::format_relative_time(*time)) : QString();
    }
    case TitleOnlyRole:
      // A group without match positions matched on its title alone.
      return group.positions.empty();
    default:
      return {};
  }
}

QHash<int, QByteArray> HitListModel::roleNames() const {
  return {{KeyRole, "key"},         {SelectedRole, "selected"},     {TitleRole, "title"},
          {SnippetRole, "snippet"}, {MatchCountRole, "matchCount"}, {ParentTitleRole, "parentTitle"},
          {ShownTitleRole, "shownTitle"}, {AgentRole, "agent"},         {CountTextRole, "countText"},
          {TimeTextRole, "timeText"},     {TitleOnlyRole, "titleOnly"}};
}

void HitListModel::set_error(std::optional<std::string> error) {
  // Setting the same error again, or no error twice, emits nothing.
  if (error == error_) return;
  error_ = std::move(error);
  Q_EMIT failureChanged();
}

void HitListModel::reset(std::vector<HitGroup> groups) {
  beginResetModel();
  groups_ = std::move(groups);
  endResetModel();
  // The error is cleared after the reset, so a view reacting to failureChanged already sees the
  // new rows.
  set_error(std::nullopt);
}

void HitListModel::fail(std::string error) {
  beginResetModel();
  groups_.clear();
  endResetModel();
  set_error(std::move(error));
}

void HitListModel::changed_row(const std::optional<std::string>& key) {
  if (!key) return;
  // Every row holding the key is notified, not only the first.
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].session.key != *key) continue;
    const QModelIndex at = index(static_cast<int>(i));
    Q_EMIT dataChanged(at, at, {SelectedRole});
  }
}

void HitListModel::set_selected(const std::optional<std::string>& key) {
  if (key == selected_) return;
  // The new selection is stored before the signals, so data() already reports the new state for
  // both the old row and the new one.
  const std::optional<std::string> old = std::exchange(selected_, key);
  changed_row(old);
  changed_row(selected_);
}

}  // namespace lumivore::workbench
