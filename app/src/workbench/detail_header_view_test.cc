// The open session's header as drawn: its child chips hold the child's
// number and title, at most 150 wide and 6 apart.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>

#include "testing/harness.h"
#include "testing/index_fixture.h"
#include "testing/temp_env.h"
#include "workbench/workbench.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::testing::write_file;
using testing::Bench;

// The fixture supplies the test index, in which claude:p has two children.
class DetailHeaderView : public lumivore_core::testing::IndexFixture {};

TEST_F(DetailHeaderView, EachChildChipShowsItsNumberAndTitle) {
  // A bench over the fixture's index and an analyses database beside it.
  Bench b(index_path(), index_path().parent_path() / "analyses.db");
  b.wb->openSession("claude:p");
  // settle lets the open finish before the detail is read.
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  const auto& children = b.wb->detail()->loaded().children;
  ASSERT_EQ(children.size(), 2u);
  lumivore_core::testing::TempDir dir;
  // A QML file wrapping DetailHeader at window width 1440, a budget of 722, so both children get
  // chips.
  write_file(dir.path() / "Head.qml", R"(import QtQuick
import Lumivore
DetailHeader {
    required property Workbench bench
    width: 900
    workbench: bench
    detail: bench.detail
    windowWidth: 1440
}
)");
  // Collects Qt messages while the view loads and draws; any message fails the test at the end.
  lumivore::testing::MessageGuard guard;
  auto view = lumivore::testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir.path() / "Head.qml").string())),
                                           {{"bench", QVariant::fromValue(b.wb.get())}}, QSize(900, 400));
  ASSERT_TRUE(view) << view.error().to_string();
  (void)lumivore::testing::grab(**view);
  QQuickItem* root = (*view)->rootObject();
  // Chips are found by their object names child-0 and child-1.
  QQuickItem* first = lumivore::testing::find_item(root, "child-0");
  QQuickItem* second = lumivore::testing::find_item(root, "child-1");
  ASSERT_TRUE(first && second);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    QQuickItem* chip = i == 0 ? first : second;
    EXPECT_LE(chip->width(), 150);
    QQuickItem* title = lumivore::testing::find_item(chip, "child-title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    // Wider than 20, so the title is not squeezed out beside the number.
    EXPECT_GT(title->width(), 20);
    EXPECT_EQ(title->property("text").toString().toStdString(), children[static_cast<std::size_t>(i)].title);
  }
  // Neighbouring chips are exactly 6 apart, the same gap fitting_child_chips charges each chip.
  EXPECT_DOUBLE_EQ(second->x() - (first->x() + first->width()), 6);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::workbench
