/*
 * Checks the section proxy against a SidebarModel. The projects section holds just the two project
 * rows, and a later update that only moves the selection reaches the proxy as one dataChanged.
 * Switching the section then refilters the rows.
 */
#include "workbench/sidebar_section_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <vector>

#include "workbench/sidebar_model.h"

namespace lumivore::workbench {
namespace {

using shell::WorkbenchPage;

TEST(SidebarSection, EachSectionHoldsItsRowsAndPassesTheSelectionOn) {
  const std::vector<lumivore_core::index::ProjectRow> projects = {{"/w/a", "a", 3, 0}, {"/w/b", "b", 1, 0}};
  SidebarModel rows;
  rows.update(sidebar_rows({false, false, 4, 0, nullptr, projects, ListScope::all()}), WorkbenchPage::Dashboard,
              ListScope::all());
  SidebarSectionModel section;
  // The tester watches every signal and index the proxy gives, and fails at once on any breach of
  // the model contract while the source and section change.
  QAbstractItemModelTester tester(&section, QAbstractItemModelTester::FailureReportingMode::Fatal);
  section.setSourceModel(&rows);
  section.set_section(static_cast<int>(SidebarSection::Projects));
  ASSERT_EQ(section.rowCount(), 2);
  EXPECT_EQ(section.data(section.index(1, 0), SidebarModel::IdRole).toString(), "proj1");
  // The icon set's own name, as the views look icons up.
  EXPECT_EQ(section.data(section.index(0, 0), SidebarModel::IconRole).toString(), "folder");
  QSignalSpy changed(&section, &QAbstractItemModel::dataChanged);
  rows.update(sidebar_rows({false, false, 4, 0, nullptr, projects, ListScope::all()}), WorkbenchPage::Sessions,
              ListScope::of_project("/w/b"));
  // The same rows with a new page and scope must arrive as exactly one dataChanged.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(section.data(section.index(1, 0), SidebarModel::SelectedRole).toBool());
  section.set_section(static_cast<int>(SidebarSection::Pages));
  EXPECT_EQ(section.rowCount(), 3);
}

}  // namespace
}  // namespace lumivore::workbench
