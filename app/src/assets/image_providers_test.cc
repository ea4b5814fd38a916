// The QML side of the embedded pictures: the providers serve what the
// components ask for, at the sizes they ask.
#include "assets/image_providers.h"

#include <gtest/gtest.h>

#include <QQuickItem>

#include "testing/harness.h"
#include "testing/temp_env.h"

namespace lumivore::assets {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

// Every component must reach status 1, Image.Ready. The logo has no sourceSize, so it keeps its
// decoded 128 px width; the illustration honours its 64 px request. Kind 9 falls back to the
// shared eighth illustration.
TEST(ImageProviders, ComponentsShowTheirPicturesWithoutWarnings) {
  TempDir dir;
  write_file(dir / "Scene.qml", R"(
import QtQuick
import Lumivore
Rectangle {
  color: "white"
  TintedSprite { objectName: "sprite"; x: 0; y: 0; size: 44; color: "#ff0000"; index: 30 }
  Icon { objectName: "icon"; x: 50; y: 0; name: "star-fill"; color: "#00aa00"; size: 32 }
  Image { objectName: "logo"; x: 0; y: 50; source: Assets.logoSource(3) }
  Image { objectName: "art"; x: 130; y: 50; source: Assets.illustrationSource(9); sourceSize.width: 64; sourceSize.height: 64 }
}
)");
  testing::MessageGuard guard;
  auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Scene.qml").string())), {},
                                 QSize(200, 200));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  QQuickItem* root = (*view)->rootObject();
  for (const char* name : {"sprite", "icon", "logo", "art"}) {
    QQuickItem* item = testing::find_item(root, name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->property("status").toInt(), 1) << name << " is not ready";
  }
  EXPECT_EQ(testing::find_item(root, "logo")->width(), 128);
  EXPECT_EQ(testing::find_item(root, "art")->width(), 64);
  const QImage image = testing::grab(**view);
  // The icon's filled star is green at its centre; the sprite only red.
  EXPECT_EQ(image.pixelColor(66, 17), QColor(0, 0xaa, 0));
  // The sprite's red is at no fixed point, so the whole 44 × 44 area is searched for one pure red
  // pixel.
  bool red = false;
  for (int y = 0; y < 44 && !red; ++y) {
    for (int x = 0; x < 44 && !red; ++x) red = image.pixelColor(x, y) == QColor(255, 0, 0);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

// Eight hex digits round-trip with alpha, six without.
TEST(ImageProviders, ColourIdsRoundTrip) {
  EXPECT_EQ(colour_id(QColor(0x12, 0x34, 0x56, 0x78), true), "12345678");
  EXPECT_EQ(colour_id(QColor(0x12, 0x34, 0x56), false), "123456");
  EXPECT_EQ(colour_from_id("12345678"), QColor(0x12, 0x34, 0x56, 0x78));
  EXPECT_EQ(colour_from_id("123456"), QColor(0x12, 0x34, 0x56));
}

}  // namespace
}  // namespace lumivore::assets
