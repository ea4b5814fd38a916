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

// A layout rounds sizes to whole pixels: a short name given its fit width
// shows whole, whatever fraction of a pixel its text is wide.
TEST(Truncation, ANameLaidOutAtItsFitWidthShowsWhole) {
  TempDir dir;
  write_file(dir / "Scene.qml", R"(
import QtQuick
import QtQuick.Layouts
import Lumivore
Column {
  width: 300
  Repeater {
    model: ["demo", "naya", "pi-mono", "spotter-dov", "codemie-code", "lumivore", "web", "项目 demo", "a.b_c", "WWW"]
    delegate: RowLayout {
      required property string modelData
      width: 300
      TruncatedText {
        objectName: "name-" + parent.modelData
        Layout.minimumWidth: 0
        Layout.maximumWidth: fitWidth
        Layout.fillWidth: true
        text: parent.modelData
        font.pixelSize: 12
      }
      Item { Layout.fillWidth: true; Layout.preferredWidth: 0 }
      Text { text: "2101"; font.pixelSize: 12 }
    }
  }
}
)");
  testing::MessageGuard guard;
  auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Scene.qml").string())), {},
                                 QSize(300, 200));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  (void)testing::grab(**view);
  QQuickItem* root = (*view)->rootObject();
  for (const char* name : {"demo", "naya", "pi-mono", "spotter-dov", "codemie-code", "lumivore", "web", "项目 demo",
                           "a.b_c", "WWW"}) {
    QQuickItem* item = testing::find_item(root, QStringLiteral("name-") + QString::fromUtf8(name));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_FALSE(item->property("truncated").toBool()) << name << " at " << item->width() << " of "
                                                       << item->implicitWidth();
  }
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::style
