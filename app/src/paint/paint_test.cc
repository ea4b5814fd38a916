// The painted helpers, rendered offscreen on the software renderer.
#include <gtest/gtest.h>

#include <QColor>

#include "testing/harness.h"
#include "testing/temp_env.h"

namespace lumivore::paint {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

QImage render(const std::string& qml, QSize size) {
  TempDir dir;
  write_file(dir / "Scene.qml", qml);
  testing::MessageGuard guard;
  auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Scene.qml").string())), {}, size);
  EXPECT_TRUE(view.has_value()) << (view ? "" : view.error().to_string());
  if (!view) return {};
  QImage image = testing::grab(**view);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
  return image;
}

TEST(RoundedBox, OnlyTheTopCornersAreRounded) {
  const QImage image = render(R"(
import QtQuick
import Lumivore
Rectangle {
  color: "white"
  RoundedBox { x: 10; y: 10; width: 60; height: 40; color: "#0000ff"; topLeftRadius: 12; topRightRadius: 12 }
}
)", QSize(80, 60));
  ASSERT_FALSE(image.isNull());
  // Corner pixels of the box: top ones clear, bottom ones filled.
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(69, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(10, 49), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(69, 49), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(40, 30), QColor(0, 0, 255));
}

TEST(RoundedBox, BordersPerSide) {
  const QImage image = render(R"(
import QtQuick
import Lumivore
Rectangle {
  color: "white"
  RoundedBox { x: 10; y: 10; width: 40; height: 40; color: "white"; borderColor: "#ff0000"; borderBottom: 2; borderLeft: 1 }
}
)", QSize(60, 60));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(30, 49), QColor(255, 0, 0));  // bottom
  EXPECT_EQ(image.pixelColor(30, 48), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(10, 30), QColor(255, 0, 0));  // left
  EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::white));  // no top border
  EXPECT_EQ(image.pixelColor(49, 30), QColor(Qt::white));  // no right border
}

TEST(Shadow, MediumShadowDarkensBelowTheBoxAndFadesWithinItsBlur) {
  // shadow_md: 6 px down, 16 px blur, black at 10 % (the light palette's).
  const QImage image = render(R"(
import QtQuick
import Lumivore
Rectangle {
  color: "white"
  Shadow { target: box; offsetY: 6; blur: 16; shadowAlpha: 0.5; radius: 8 }
  Rectangle { id: box; x: 40; y: 40; width: 80; height: 60; radius: 8; color: "white" }
}
)", QSize(160, 160));
  ASSERT_FALSE(image.isNull());
  auto lightness = [&](int x, int y) { return image.pixelColor(x, y).lightness(); };
  const int below = lightness(80, 100 + 3);     // just under the box
  const int fading = lightness(80, 100 + 12);   // further down, fainter
  const int outside = lightness(80, 100 + 6 + 16 + 2);  // past offset and blur
  EXPECT_LT(below, 250);
  EXPECT_GT(fading, below);
  EXPECT_EQ(outside, 255);
  // Above the box the shadow is shifted away: much lighter than below.
  EXPECT_GT(lightness(80, 40 - 3), below);
  EXPECT_EQ(lightness(80, 40 - 16), 255);
}

TEST(Shadow, ATokenByNameDrawsAsItsValues) {
  // The named token and its three values spelt out give the same pixels.
  const char* scene = R"(
import QtQuick
import Lumivore
Rectangle {
  color: "white"
  Shadow { target: box; %1 }
  Rectangle { id: box; x: 30; y: 30; width: 60; height: 40; radius: 8; color: "white" }
}
)";
  for (const auto& [name, values] :
       {std::pair{"shadow_sm", "offsetY: Theme.shadowSmY; blur: Theme.shadowSmBlur; shadowAlpha: Theme.shadowSmAlpha"},
        std::pair{"shadow_md", "offsetY: Theme.shadowMdY; blur: Theme.shadowMdBlur; shadowAlpha: Theme.shadowMdAlpha"}}) {
    SCOPED_TRACE(name);
    const QImage by_name =
        render(QString::fromUtf8(scene).arg(QStringLiteral("token: \"%1\"; radius: 8").arg(name)).toStdString(),
               QSize(120, 110));
    const QImage by_values =
        render(QString::fromUtf8(scene).arg(QString::fromUtf8(values) + "; radius: 8").toStdString(), QSize(120, 110));
    ASSERT_FALSE(by_name.isNull());
    EXPECT_EQ(by_name, by_values);
    EXPECT_LT(by_name.pixelColor(60, 71).lightness(), 255);  // some shadow below the box
  }
}

}  // namespace
}  // namespace lumivore::paint
