// The one-line truncation and the plain tooltip, as views use them.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QQuickItem>

#include <cmath>

#include "testing/harness.h"
#include "testing/temp_env.h"

namespace lumivore::style {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

TEST(Truncation, ExactWidthShowsAllAndOneCharacterMoreEndsInAnEllipsis) {
  TempDir dir;
  write_file(dir / "Scene.qml", R"(
import QtQuick
import Lumivore
Item {
  property real fit: 0
  TruncatedText { objectName: "exact"; width: fit; text: "会话标题 abc" }
  TruncatedText { objectName: "over"; y: 30; width: fit; text: "会话标题 abcd" }
  PlainToolTip { objectName: "tip"; text: "<b>x</b>" }
}
)");
  testing::MessageGuard guard;
  auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Scene.qml").string())), {},
                                 QSize(300, 80));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  QQuickItem* root = (*view)->rootObject();
  QQuickItem* exact = testing::find_item(root, "exact");
  ASSERT_NE(exact, nullptr);
  // Both get the width the shorter title needs.
  root->setProperty("fit", std::ceil(exact->implicitWidth()));
  (void)testing::grab(**view);
  EXPECT_FALSE(exact->property("truncated").toBool());
  EXPECT_TRUE(testing::find_item(root, "over")->property("truncated").toBool());
  EXPECT_TRUE(testing::non_plain_texts(root).isEmpty());
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::style
