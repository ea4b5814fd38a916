// The sidebar's navigation rows for the view. Rows that come or go are
// inserted or removed, rows whose text or count changed are one row's
// change each, a change of the page or scope only the selected rows'
// change: every section keeps the delegates of the rows that stayed.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <vector>

#include "workbench/sidebar_rows.h"
#include "workbench/stepped_list_model.h"

namespace lumivore::workbench {

// The base is spelled in full for QML's type tools, which do not resolve it
// within the namespace.
class SidebarModel : public lumivore::workbench::SteppedListModel {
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

 private:
  struct Shown {
    SidebarRow row;
    bool selected = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  std::vector<Shown> rows_;
};

}  // namespace lumivore::workbench
