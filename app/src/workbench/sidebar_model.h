// The sidebar's navigation rows for the view. A change of the rows is a
// reset; a change of the page or scope only the selected rows' change.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "workbench/sidebar_rows.h"

namespace lumivore::workbench {

class SidebarModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench's")

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    LabelRole,
    IconRole,
    CountRole,  // -1 for none
    SectionRole,
    SelectedRole,
    PageRole,  // -1 for a scope row
    ScopeKindRole,
    AgentRole,
    ProjectRole,
  };

  explicit SidebarModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void update(std::vector<SidebarRow> rows, shell::WorkbenchPage page, const ListScope& scope);
  const std::vector<SidebarRow>& rows() const { return rows_; }

 private:
  std::vector<SidebarRow> rows_;
  std::vector<bool> selected_;
};

}  // namespace lumivore::workbench
