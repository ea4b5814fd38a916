// The highlighted title as painted: the marked range on hit_mark, the rest
// on nothing, a cut that keeps the ranges before the ellipsis, and the
// marks painted again in the new mode.
#include "controls/highlighted_text_item.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <memory>

#include "testing/harness.h"
#include "testing/temp_env.h"
#include "theme/fake_desktop_settings.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

constexpr char kTitle[] =
    "import QtQuick\nimport Lumivore\nRectangle {\n  color: \"white\"\n"
    "  HighlightedText { objectName: \"title\"; width: 300; height: 20; text: \"\u00abWWWW\u00bb wwww\"; "
    "query: \"wwww\"; font.pixelSize: 14; color: \"black\" }\n}\n";

// Columns of `shot`'s first 20 rows in [from, to) holding a pixel of `mark`.
int marked_columns(const QImage& shot, const QColor& mark, int from, int to) {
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
}

TEST(HighlightedTextItem, PaintsTheRangesOnHitMark) {
  TempDir dir;
  write_file(dir / "Title.qml", kTitle);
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
  EXPECT_GT(marked_columns(shot, mark, 0, 20), 10);
  EXPECT_EQ(marked_columns(shot, mark, 120, 300), 0);
  // The marked letters are in the palette's text colour, the others in the
  // item's own.
  const QColor text = theme::Theme::instance().text();
  EXPECT_GT(marked_columns(shot, text, 0, 40), 0);
  EXPECT_EQ(marked_columns(shot, text, 60, 300), 0);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

// The kept picture is painted again when the desktop turns dark: the marks
// take the dark palette's hit_mark.
TEST(HighlightedTextItem, AModeSwitchRepaintsTheMarks) {
  ScopedEnv env;
  env.unset("LUMIVORE_APPEARANCE");
  theme::FakeDesktopSettings* desktop = &theme::install_fake_desktop(false);
  // Later tests expect the plain theme back, also after a failed assertion.
  struct PlainThemeAfter {
    ~PlainThemeAfter() { theme::Theme::install(std::make_unique<theme::NoDesktopSettings>()); }
  } plain_after;
  TempDir dir;
  write_file(dir / "Title.qml", kTitle);
  {
    auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir / "Title.qml").string())), {},
                                   QSize(320, 30));
    ASSERT_TRUE(view.has_value()) << view.error().to_string();
    const QColor light = theme::Theme::instance().hit_mark();
    EXPECT_GT(marked_columns(testing::grab(**view), light, 0, 20), 10);
    theme::DesktopAppearance dark;
    dark.dark = true;
    desktop->change(dark);
    QCoreApplication::processEvents();
    ASSERT_TRUE(theme::Theme::instance().dark());
    const QColor now = theme::Theme::instance().hit_mark();
    ASSERT_NE(now.rgb(), light.rgb());
    const QImage shot = testing::grab(**view);
    EXPECT_GT(marked_columns(shot, now, 0, 20), 10);
    EXPECT_EQ(marked_columns(shot, light, 0, 20), 0);
  }
}

}  // namespace
}  // namespace lumivore::controls
