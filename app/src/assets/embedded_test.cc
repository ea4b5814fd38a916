/*
 * Checks that each embedded picture decodes once at its size and that later calls return the same
 * object. Out-of-range logo and illustration numbers must share one fallback picture. Icons must
 * load by path, list by prefix in byte order, and tint.
 */
#include "assets/embedded.h"

#include <gtest/gtest.h>

#include "assets/image_providers.h"
#include "model/agent.h"

namespace lumivore::assets {
namespace {

TEST(EmbeddedImages, EachDecodesOnceAtItsSize) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to plain function pointers, so one table covers calls with and
    // without arguments.
    const QImage& (*get)();
    QSize size;
  };
  const Case cases[] = {
      {"brand", [] -> const QImage& { return brand_image(); }, {256, 256}},
      {"logo 0", [] -> const QImage& { return agent_logo(0); }, {128, 128}},
      {"logo 11", [] -> const QImage& { return agent_logo(11); }, {128, 128}},
      {"illustration 0", [] -> const QImage& { return illustration(0); }, {320, 320}},
      {"illustration 6", [] -> const QImage& { return illustration(6); }, {320, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage& first = c.get();
    EXPECT_EQ(first.size(), c.size);
    // The same decoded image every time: one object, one pixel buffer.
    EXPECT_EQ(&c.get(), &first);
    EXPECT_EQ(c.get().constBits(), first.constBits());
  }
}

TEST(EmbeddedImages, EveryAgentHasItsOwnLogoAndOthersGetClaudes) {
  for (auto agent : lumivore_core::model::Agent::all()) {
    const QImage& logo = agent_logo(static_cast<int>(agent.ordinal()));
    EXPECT_EQ(logo.size(), QSize(128, 128)) << agent.id();
    if (agent != lumivore_core::model::Agent::Claude) {
      EXPECT_NE(logo, agent_logo(0)) << agent.id();
    }
  }
  // Equal addresses show the fallback reuses ordinal 0's cached image instead of decoding another.
  EXPECT_EQ(&agent_logo(12), &agent_logo(0));
  EXPECT_EQ(&agent_logo(-1), &agent_logo(0));
}

TEST(EmbeddedImages, KindsSevenAndAboveGiveTheEighthIllustration) {
  EXPECT_EQ(&illustration(7), &illustration(255));
  EXPECT_NE(illustration(6), illustration(7));
}

TEST(Icons, OwnAndNamedIconsLoadByPath) {
  for (const char* name : {"icons/download.svg", "icons/check.svg", "icons/chevron-down.svg", "icons/info.svg",
                           "icons/loader-circle.svg", "icons/square-terminal.svg"}) {
    const auto bytes = load_asset(name);
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_TRUE(bytes->startsWith("<svg")) << name;
  }
  EXPECT_FALSE(load_asset("icons/no-such.svg").has_value());
}

TEST(Icons, PathsByPrefixAreSortedWithoutDuplicates) {
  const QStringList icons = asset_paths("icons/");
  ASSERT_GE(icons.size(), 25);
  EXPECT_TRUE(icons.contains("icons/download.svg"));
  // Strictly less checks the order and the lack of duplicates at once.
  for (qsizetype i = 1; i < icons.size(); ++i) EXPECT_LT(icons[i - 1].toUtf8(), icons[i].toUtf8());
  EXPECT_EQ(asset_paths("icons/chevron-"),
            (QStringList{"icons/chevron-down.svg", "icons/chevron-right.svg", "icons/chevron-up.svg"}));
  EXPECT_TRUE(asset_paths("nothing/").isEmpty());
}

TEST(Icons, ATintedIconHasTheColourAskedFor) {
  const QImage image = tinted_icon("star-fill", QColor(0x12, 0x80, 0xef), QSize(32, 32));
  ASSERT_EQ(image.size(), QSize(32, 32));
  int opaque = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Only fully opaque pixels are checked; antialiased edge pixels are partly transparent.
      if (pixel.alpha() < 255) continue;
      ++opaque;
      EXPECT_EQ(pixel.rgb() & 0xffffff, 0x1280efu) << x << "," << y;
    }
  }
  // Requires some opaque pixels, so a blank image cannot pass vacuously.
  EXPECT_GT(opaque, 10);
  EXPECT_TRUE(tinted_icon("no-such", Qt::red, QSize(16, 16)).isNull());
}

}  // namespace
}  // namespace lumivore::assets
