/*
 * Exposes the sidebar's rows to QML as a flat list model, each row stored with whether it is
 * selected. update first marks selection, then diffs the old and new ids through row_steps, so
 * rows that came or went are inserted or removed. A final pass compares row by row: a
 * selection-only change names SelectedRole, any other change names no roles. When ids repeat and
 * no steps can be found, the rows are rewritten wholesale instead.
 */
#include "workbench/sidebar_model.h"

#include <QString>

#include <string_view>

#include "controls/button_look.h"

namespace lumivore::workbench {

SidebarModel::SidebarModel(QObject* parent) : SteppedListModel(parent) {}

int SidebarModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes that are out of range or have a parent before rows_ is read.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto at = static_cast<std::size_t>(index.row());
  const SidebarRow& row = rows_[at].row;
  switch (role) {
    case IdRole:
      return QString::fromStdString(row.id);
    case LabelRole:
      return QString::fromStdString(row.label);
    case IconRole:
      // The icon set's name, as the view's icons look them up.
      return controls::icon_name(QString::fromStdString(row.icon));
    case CountRole:
      // -1 stands for no count.
      return static_cast<qlonglong>(row.count.value_or(-1));
    case SectionRole:
      return static_cast<int>(row.section);
    case SelectedRole:
      return rows_[at].selected;
    case PageRole:
      // -1 marks a scope row, which has no page.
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

namespace {

// Steps cost the views less than a reset at any size the sidebar reaches.
constexpr std::size_t kSidebarStepLimit = 4096;

// Borrows each row's id as a string_view, so the rows must outlive the returned list.
template <typename Rows>
std::vector<std::string_view> ids_of(const Rows& rows) {
  std::vector<std::string_view> ids;
  ids.reserve(rows.size());
  for (const auto& shown : rows) ids.emplace_back(shown.row.id);
  return ids;
}

}  // namespace

void SidebarModel::update(std::vector<SidebarRow> rows, shell::WorkbenchPage page, const ListScope& scope) {
  std::vector<Shown> after;
  after.reserve(rows.size());
  for (SidebarRow& row : rows) {
    // Selection depends on the page and scope given here, not on the row alone.
    const bool selected = sidebar_row_selected(row, page, scope);
    after.push_back({std::move(row), selected});
  }
  // After the steps, rows_ has after's ids in after's order, so the loop below can pair them by
  // index.
  if (const auto steps = row_steps(ids_of(rows_), ids_of(after), kSidebarStepLimit)) {
    apply_row_steps(rows_, after, *steps, [](std::size_t) {});
  } else {
    // Ids that repeat: nothing tells the rows apart.
    rewrite_rows(rows_, std::move(after), [] {});
    // The per-row pass needs rows_ and after aligned by position, which only the steps give, so it
    // is skipped here.
    return;
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Rows equal in content and selection send nothing.
    if (rows_[i] == after[i]) continue;
    const bool same_row = rows_[i].row == after[i].row;
    rows_[i] = std::move(after[i]);
    const QModelIndex at = index(static_cast<int>(i));
    // Only selection moved, so only SelectedRole is named; leaving the dashboard for the sessions
    // page changes rows 0 and 3 this way.
    if (same_row) {
      Q_EMIT dataChanged(at, at, {SelectedRole});
    } else {
      // An empty role list means any role may have changed.
      Q_EMIT dataChanged(at, at);
    }
  }
}

}  // namespace lumivore::workbench
