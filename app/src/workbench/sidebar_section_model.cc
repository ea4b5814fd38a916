/*
 * Filters the sidebar's rows down to those whose SectionRole equals the chosen section number.
 * Dynamic filtering keeps that subset current as the source rows change.
 */
#include "workbench/sidebar_section_model.h"

#include "workbench/sidebar_model.h"

namespace lumivore::workbench {

SidebarSectionModel::SidebarSectionModel(QObject* parent) : QSortFilterProxyModel(parent) {
  setDynamicSortFilter(true);
}

void SidebarSectionModel::set_section(int section) {
  if (section == section_) return;
  section_ = section;
  // The filter is redone before the signal, so bindings that react to sectionChanged already see
  // the new section's rows. An unchanged section returns early with neither step.
  invalidateFilter();
  Q_EMIT sectionChanged();
}

bool SidebarSectionModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  const QModelIndex at = sourceModel()->index(source_row, 0, source_parent);
  return sourceModel()->data(at, SidebarModel::SectionRole).toInt() == section_;
}

}  // namespace lumivore::workbench
