// The list rows as drawn: the open session's row carries the selection
// bar, whichever way it was opened.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>

#include "testing/harness.h"
#include "testing/index_fixture.h"
#include "testing/temp_env.h"
#include "theme/desktop_settings.h"
#include "theme/theme.h"
#include "workbench/workbench.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::testing::write_file;
using testing::Bench;

class ListRowsViewTest : public lumivore_core::testing::IndexFixture {};

// The rows that show the selection bar, by their objectName.
QStringList selected_rows(QQuickItem* root, const QString& prefix, int count) {
  // Rows are looked up by objectName, as prefix plus index ("session-0" up to
  // "session-{count-1}"), and a row that isn't found is skipped. The result lists the selected
  // rows' `key` properties in row order, so comparing it exactly also proves that no other row is
  // selected.
  QStringList out;
  for (int i = 0; i < count; ++i) {
    QQuickItem* row = lumivore::testing::find_item(root, prefix + QString::number(i));
    if (row == nullptr) continue;
    QQuickItem* bar = lumivore::testing::find_item(row, QStringLiteral("row-bar"));
    // A bar that exists but is hidden does not count; only a visible bar marks the row as
    // selected.
    if (bar != nullptr && bar->isVisible()) out << row->property("key").toString();
  }
  return out;
}

TEST_F(ListRowsViewTest, TheOpenSessionsRowShowsItsSelection) {
  Bench b(index_path(), index_path().parent_path() / "analyses.db");
  // The sessions page is chosen and settled before the view is loaded, so the workbench's session
  // list is in place when the QML model reads it.
  b.wb->navigatePage(static_cast<int>(shell::WorkbenchPage::Sessions));
  b.settle();
  lumivore_core::testing::TempDir dir;
  // A bare ListView over `workbench.sessions` with SessionRow delegates, so the check is on the
  // row delegate itself and not on the page around it.
  write_file(dir.path() / "Rows.qml", R"(import QtQuick
import Lumivore
ListView {
    required property Workbench workbench
    width: 340
    height: 800
    model: workbench.sessions
    delegate: SessionRow {
        workbench: ListView.view.workbench
        width: ListView.view.width
    }
}
)");
  // The workbench is handed over as the ListView's required property; the window size matches the
  // list's 340×800.
  auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir.path() / "Rows.qml").string())),
                                           {{"workbench", QVariant::fromValue(b.wb.get())}}, QSize(340, 800));
  ASSERT_TRUE(view) << view.error().to_string();
  QQuickItem* root = (*view)->rootObject();
  const int rows = b.wb->sessions()->rowCount();
  // The test opens row 1, so at least two rows are needed, and the selected row is then not simply
  // the first one.
  ASSERT_GE(rows, 2);
  EXPECT_TRUE(selected_rows(root, "session-", rows).isEmpty());

  // Opened from elsewhere (the ask page, the journal, the dashboard) as
  // from the list itself.
  const std::string key = b.wb->sessions()->sessions()[1].key;
  // The session is opened through the workbench and not by clicking a row, so the bar must follow
  // the open session itself.
  b.wb->openSession(QString::fromStdString(key));
  b.settle();
  (void)lumivore::testing::grab(**view);
  EXPECT_EQ(selected_rows(root, "session-", rows), QStringList{QString::fromStdString(key)});
}

// A sidebar group header's fold link: named as its header, in its place but
// unseen until the pointer is over the header, in `text` under the pointer,
// and the only part that folds.
TEST(SidebarGroupView, TheFoldLinkShowsOverItsHeaderAndKeepsItsPlace) {
  // With no desktop settings installed, the colors compared below come only from the theme.
  theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
  lumivore_core::testing::TempDir dir;
  write_file(dir.path() / "Group.qml", R"(import QtQuick
import QtQuick.Layouts
import Lumivore
ColumnLayout {
    property int folds: 0
    width: 220
    spacing: 0
    SidebarGroup {
        groupId: "group-sessions"
        label: "会话"
        foldLabel: "隐藏"
        onFold: parent.folds += 1
    }
    Item { Layout.preferredHeight: 100 }
}
)");
  // The guard collects every message raised while loading and interacting; the last check requires
  // it to be empty.
  lumivore::testing::MessageGuard guard;
  auto view = lumivore::testing::load_view(
      QUrl::fromLocalFile(QString::fromStdString((dir.path() / "Group.qml").string())), {}, QSize(220, 140));
  ASSERT_TRUE(view) << view.error().to_string();
  QQuickWindow& window = **view;
  (void)lumivore::testing::grab(**view);
  QQuickItem* root = (*view)->rootObject();
  QQuickItem* link = lumivore::testing::find_item(root, "group-sessions");
  QQuickItem* row = lumivore::testing::find_item(root, "group-sessions-row");
  ASSERT_TRUE(link && row);
  // (200, 130) lies inside the 140-high window but in the spacer below the header, so the pointer
  // is over neither the header nor the link.
  lumivore::testing::move_to(window, QPointF(200, 130));  // below the header
  (void)lumivore::testing::grab(**view);
  EXPECT_EQ(link->opacity(), 0);
  // The link is hidden by opacity alone and keeps its width, so its space in the header is already
  // taken.
  EXPECT_GT(link->width(), 0);
  // The link's scene position is recorded to prove that showing it does not shift it.
  const QPointF link_x = link->mapToScene(QPointF(0, 0));
  lumivore::testing::move_to(window, row->mapToScene(QPointF(20, row->height() / 2)));
  (void)lumivore::testing::grab(**view);
  EXPECT_EQ(link->opacity(), 1);
  EXPECT_EQ(link->mapToScene(QPointF(0, 0)), link_x);
  // Over the header but away from the link, the link uses the muted text color.
  EXPECT_EQ(link->property("color").value<QColor>(), theme::Theme::instance().text_muted());
  lumivore::testing::move_to(window, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)));
  (void)lumivore::testing::grab(**view);
  EXPECT_EQ(link->property("color").value<QColor>(), theme::Theme::instance().text());
  lumivore::testing::click(window, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)));
  // Clicking the link and then the header row must count one fold, which shows that the row itself
  // does not fold.
  lumivore::testing::click(window, row->mapToScene(QPointF(20, row->height() / 2)));
  EXPECT_EQ(root->property("folds").toInt(), 1);  // the shown link only
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::workbench
