// Agent logos as views show them: rounded through the image provider, one
// decoded picture per agent for every view.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <set>

#include "assets/embedded.h"
#include "assets/image_providers.h"
#include "model/agent.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "theme/token_palettes.h"

namespace lumivore::assets {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

// Asks for each logo the way agentLogoSource spells it: a radius of 4.4, that is 0.22 × 20, at 20
// × 20. The corner pixel must be fully transparent and the middle one not, and no two of the
// twelve logos may be equal.
TEST(AgentLogo, TwelveDifferentLogosWithRoundedCorners) {
  RoundedImageProvider provider;
  std::set<qint64> seen;
  QList<QImage> logos;
  for (auto agent : lumivore_core::model::Agent::all()) {
    SCOPED_TRACE(agent.id());
    QSize size;
    const QImage logo = provider.requestImage(QStringLiteral("4.4/logo/%1").arg(agent.ordinal()), &size, QSize(20, 20));
    ASSERT_EQ(logo.size(), QSize(20, 20));
    EXPECT_EQ(size, QSize(20, 20));
    // The corner lies outside a 4.4 px radius; the middle is the logo's.
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(logo.pixelColor(19, 19).alpha(), 0);
    EXPECT_GT(logo.pixelColor(10, 10).alpha(), 0);
    for (const QImage& other : logos) EXPECT_NE(logo, other);
    logos.append(logo);
  }
  EXPECT_EQ(logos.size(), 12);
}

// Each logo is drawn in its agent's own colour, the one its dot beside it
// shows in the light palette.
TEST(AgentLogo, EachLogoIsInItsAgentsColour) {
  // The first palette of token_palettes is taken as the light one.
  const theme::Palette& light = theme::token_palettes()[0];
  for (auto agent : lumivore_core::model::Agent::all()) {
    SCOPED_TRACE(agent.id());
    const QImage& logo = agent_logo(static_cast<int>(agent.ordinal()));
    ASSERT_FALSE(logo.isNull());
    // Samples a point an eighth across and halfway down, 16,64 on a 128 px logo. Each channel must
    // lie within 0.01 of the palette's colour.
    const QColor edge = logo.pixelColor(logo.width() / 8, logo.height() / 2);
    const theme::Rgba want = light.agents[agent.ordinal()];
    EXPECT_NEAR(edge.redF(), want.r, 0.01);
    EXPECT_NEAR(edge.greenF(), want.g, 0.01);
    EXPECT_NEAR(edge.blueF(), want.b, 0.01);
  }
}

// Loads the same QML twice, with two logos of agent 5 at sides 20 and 32. The second load must
// decode no picture and must reuse the first load's pixel buffer.
TEST(AgentLogo, ASecondViewDecodesNothingNew) {
  TempDir dir;
  write_file(dir / "Logos.qml",
             "import QtQuick\nimport Lumivore\nRow {\n"
             "  AgentLogo { objectName: \"logo\"; agent: 5; side: 20 }\n"
             "  AgentLogo { agent: 5; side: 32 }\n"
             "}\n");
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString((dir / "Logos.qml").string()));
  testing::MessageGuard guard;
  auto first = testing::load_view(url, {}, QSize(60, 40));
  ASSERT_TRUE(first.has_value()) << first.error().to_string();
  // decoded_images counts process-wide, so the check compares with the count after the first view
  // instead of a fixed number.
  const int decoded = decoded_images();
  const uchar* pixels = agent_logo(5).constBits();
  auto second = testing::load_view(url, {}, QSize(60, 40));
  ASSERT_TRUE(second.has_value()) << second.error().to_string();
  EXPECT_EQ(decoded_images(), decoded);
  EXPECT_EQ(agent_logo(5).constBits(), pixels);

  QQuickItem* logo = testing::find_item((*second)->rootObject(), "logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->width(), 20);
  EXPECT_EQ(logo->property("status").toInt(), 1);  // Image.Ready
  // MessageGuard gathers what was logged while the views loaded; any warning fails the test.
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::assets
