// One section of the sidebar's rows (the pages, the scopes, the projects or
// the footer) for the part of the sidebar that lays it out; selection
// changes pass through as the rows' own changes.
#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace lumivore::workbench {

class SidebarSectionModel : public QSortFilterProxyModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(SidebarSection)
  Q_PROPERTY(int section READ section WRITE set_section NOTIFY sectionChanged)

 public:
  explicit SidebarSectionModel(QObject* parent = nullptr);

  int section() const { return section_; }
  void set_section(int section);

 Q_SIGNALS:
  void sectionChanged();

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  int section_ = 0;
};

}  // namespace lumivore::workbench
