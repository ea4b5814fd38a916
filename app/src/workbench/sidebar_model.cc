#include "workbench/sidebar_model.h"

#include <QString>

#include "controls/button_look.h"

namespace lumivore::workbench {

SidebarModel::SidebarModel(QObject* parent) : QAbstractListModel(parent) {}

int SidebarModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto at = static_cast<std::size_t>(index.row());
  const SidebarRow& row = rows_[at];
  switch (role) {
    case IdRole:
      return QString::fromStdString(row.id);
    case LabelRole:
      return QString::fromStdString(row.label);
    case IconRole:
      // The icon set's name, as the view's icons look them up.
      return controls::icon_name(QString::fromStdString(row.icon));
    case CountRole:
      return static_cast<qlonglong>(row.count.value_or(-1));
    case SectionRole:
      return static_cast<int>(row.section);
    case SelectedRole:
      return static_cast<bool>(selected_[at]);
    case PageRole:
      return row.page ? static_cast<int>(*row.page) : -1;
    case ScopeKindRole:
      return static_cast<int>(row.scope.kind);
    case AgentRole:
      return static_cast<int>(row.scope.agent.ordinal());
    case ProjectRole:
      return QString::fromStdString(row.scope.project);
    default:
      return {};
  }
}

QHash<int, QByteArray> SidebarModel::roleNames() const {
  return {{IdRole, "rowId"},       {LabelRole, "label"},       {IconRole, "icon"},     {CountRole, "count"},
          {SectionRole, "section"}, {SelectedRole, "selected"}, {PageRole, "page"},     {ScopeKindRole, "scopeKind"},
          {AgentRole, "agent"},     {ProjectRole, "project"}};
}

void SidebarModel::update(std::vector<SidebarRow> rows, shell::WorkbenchPage page, const ListScope& scope) {
  std::vector<bool> selected(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) selected[i] = sidebar_row_selected(rows[i], page, scope);
  if (rows != rows_) {
    beginResetModel();
    rows_ = std::move(rows);
    selected_ = std::move(selected);
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (selected_[i] == selected[i]) continue;
    selected_[i] = selected[i];
    const QModelIndex at = index(static_cast<int>(i));
    Q_EMIT dataChanged(at, at, {SelectedRole});
  }
}

}  // namespace lumivore::workbench
