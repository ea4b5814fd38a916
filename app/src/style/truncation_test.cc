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

// Sets two texts to the shorter title's width rounded up. The shorter title must then fit, and the
// one with one more character must truncate. It also expects that nothing in the scene is reported
// by non_plain_texts, though the tooltip's text holds markup, and that no QML message is logged.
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
  // The guard collects every message from loading onward; it is checked at the end.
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

// The pointer on a cut text shows the whole text, also under a row's
// pointer area; on a text that fits (unless it always has its tooltip), on
// a cut text that names no tooltip, or off the text, nothing shows.
TEST(Truncation, TheWholeTextIsTheTooltipOfACutTextOnly) {
  // The scene covers six cases, all hovered 10 px in from their left. They are: a cut text; a text
  // that fits; a cut text with an empty fullText; a cut text whose fullText differs from its text;
  // a cut text under a sibling Pointer; and a fitting text with tipAlways.
  TempDir dir;
  write_file(dir / "Scene.qml", R"(
import QtQuick
import Lumivore
Item {
  TruncatedText { objectName: "cut"; width: 60; text: "一个很长很长的会话标题 abcdef" }
  TruncatedText { objectName: "whole"; y: 40; width: 200; text: "短标题" }
  TruncatedText { objectName: "quiet"; y: 80; width: 60; fullText: ""; text: "一个很长很长的会话标题 abcdef" }
  TruncatedText { objectName: "other"; y: 120; width: 60; fullText: "项目 /home/me/demo"; text: "demo demo demo demo" }
  Item {
    y: 160; width: 60; height: 20
    TruncatedText { objectName: "covered"; width: 60; text: "under a row's pointer 123" }
    Pointer {}
  }
  TruncatedText { objectName: "always"; y: 190; width: 200; tipAlways: true; text: "短标题" }
}
)");
  testing::MessageGuard guard;
  auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Scene.qml").string())), {},
                                 QSize(300, 220));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  QQuickItem* root = (*view)->rootObject();
  (void)testing::grab(**view);
  struct Case {
    const char* name;
    const char* tip;  // nullptr: none
  };
  // The expected tooltips are the text for cut and covered, fullText for other, and the whole text
  // for always. Both whole and quiet must show none.
  for (const Case& c : {Case{"cut", "一个很长很长的会话标题 abcdef"}, Case{"whole", nullptr}, Case{"quiet", nullptr},
                        Case{"other", "项目 /home/me/demo"}, Case{"covered", "under a row's pointer 123"},
                        Case{"always", "短标题"}}) {
    SCOPED_TRACE(c.name);
    QQuickItem* text = testing::find_item(root, QString::fromLatin1(c.name));
    ASSERT_NE(text, nullptr);
    // The point is inside every text: 10 px in, against widths of 60 or 200, at half the height.
    testing::move_to(**view, text->mapToScene(QPointF(10, text->height() / 2)));
    (void)testing::grab(**view);
    // The test expects no object named truncation-tip at all when no tip is shown, not merely a
    // hidden one.
    const QObject* tip = root->findChild<QObject*>(QStringLiteral("truncation-tip"));
    if (c.tip == nullptr) {
      EXPECT_EQ(tip, nullptr);
      continue;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->property("visible").toBool());
    EXPECT_EQ(tip->property("text").toString().toStdString(), c.tip);
    // Away from the text the tooltip goes.
    testing::move_to(**view, QPointF(290, 215));
    (void)testing::grab(**view);
    // The tip must be gone before the next case, so each case starts with no tooltip.
    EXPECT_EQ(root->findChild<QObject*>(QStringLiteral("truncation-tip")), nullptr);
  }
  // Both checks run once, after all cases, so they cover every hover and leave.
  EXPECT_TRUE(testing::non_plain_texts(root).isEmpty());
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

// A layout rounds sizes to whole pixels: a short name given its fit width
// shows whole, whatever fraction of a pixel its text is wide.
TEST(Truncation, ANameLaidOutAtItsFitWidthShowsWhole) {
  // Each name sits in a RowLayout, capped at fitWidth and allowed to fill, beside a zero-preferred
  // spacer and a number. The layout rounds the width it assigns, and no name may end up truncated.
  // The names mix narrow, wide, CJK and punctuated text, so their widths fall at different pixel
  // fractions.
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
  // This list must match the Repeater model in the scene, or find_item fails for the missing name.
  for (const char* name : {"demo", "naya", "pi-mono", "spotter-dov", "codemie-code", "lumivore", "web", "项目 demo",
                           "a.b_c", "WWW"}) {
    QQuickItem* item = testing::find_item(root, QStringLiteral("name-") + QString::fromUtf8(name));
    ASSERT_NE(item, nullptr) << name;
    // On failure, prints the assigned width against the implicit width, which shows how far the
    // rounding fell short.
    EXPECT_FALSE(item->property("truncated").toBool()) << name << " at " << item->width() << " of "
                                                       << item->implicitWidth();
  }
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::style
