// The highlighted title as painted: the marked range on hit_mark, the rest
// on nothing, and a cut that keeps the ranges before the ellipsis.
#include "controls/highlighted_text_item.h"

#include <gtest/gtest.h>

#include <QQuickItem>

#include "testing/harness.h"
#include "testing/temp_env.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

TEST(HighlightedTextItem, PaintsTheRangesOnHitMark) {
  TempDir dir;
  write_file(dir / "Title.qml",
             "import QtQuick\nimport Lumivore\nRectangle {\n  color: \"white\"\n"
             "  HighlightedText { objectName: \"title\"; width: 300; height: 20; text: \"\u00abWWWW\u00bb wwww\"; "
             "query: \"wwww\"; font.pixelSize: 14; color: \"black\" }\n}\n");
  testing::MessageGuard guard;
  auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Title.qml").string())), {},
                                 QSize(320, 30));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  auto* title = qobject_cast<HighlightedTextItem*>(testing::find_item((*view)->rootObject(), "title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->shown_text(), "WWWW wwww");
  EXPECT_EQ(title->hits(), (std::vector<std::pair<int, int>>{{0, 4}}));
  EXPECT_FALSE(title->truncated());
  const QImage shot = testing::grab(**view);
  const QColor mark = theme::Theme::instance().hit_mark();
  auto marked_columns = [&](int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < 20; ++y) {
        if (shot.pixelColor(x, y).rgb() == mark.rgb()) {
          ++count;
          break;
        }
      }
    }
    return count;
  };
  EXPECT_GT(marked_columns(0, 20), 10);
  EXPECT_EQ(marked_columns(120, 300), 0);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::controls
