// The tooltips draw in the palette's colours in both modes: the style's own
// box was white on the dark palette.
#include <gtest/gtest.h>

#include <QQuickItem>

#include <memory>
#include <string>

#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/view_catalogue.h"
#include "theme/desktop_settings.h"
#include "theme/theme.h"

namespace lumivore::testing {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

// The catalogue's "tooltips" entry is loaded without a model, once per mode.
TEST(Tooltips, TheBoxIsTheRaisedSurfaceInEitherMode) {
  TempDir home;
  const ViewEntry* entry = find_view("tooltips");
  ASSERT_NE(entry, nullptr);
  for (const char* mode : {"light", "dark"}) {
    SCOPED_TRACE(mode);
    ScopedEnv env;
    env.set("HOME", home.path().string()).set("LUMIVORE_APPEARANCE", mode);
    // Installed after the environment is set, so the theme takes the mode; the returned theme
    // supplies the expected colours.
    const theme::Theme& theme = theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
    MessageGuard guard;
    auto view = load_view(entry->url(), {}, entry->size);
    ASSERT_TRUE(view.has_value()) << view.error().to_string();
    const QImage image = grab(**view);
    for (const char* name : {"short-tip", "long-tip"}) {
      SCOPED_TRACE(name);
      // Both tips are found by objectName under the root; their "background" property is the box
      // item being checked.
      const QObject* tip = (*view)->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
      ASSERT_NE(tip, nullptr);
      const auto* box = tip->property("background").value<QQuickItem*>();
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(box->isVisible());
      // Inside the border, above the padding: only the box's fill.
      const QPointF inside = box->mapToScene(QPointF(box->width() / 2, 3));
      // Only the RGB parts are compared, so the pixel and the theme colour must agree whatever
      // their alpha.
      EXPECT_EQ(image.pixelColor(inside.toPoint()).rgb(), theme.bg_raised().rgb());
      const auto* text = tip->property("contentItem").value<QQuickItem*>();
      ASSERT_NE(text, nullptr);
      // The label's colour is read as a property, not from pixels, and must equal the theme's text
      // colour.
      EXPECT_EQ(text->property("color").value<QColor>(), theme.text());
    }
    // Checked after both tips, so a warning raised by either mode's grab fails that pass.
    EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
  }
}

}  // namespace
}  // namespace lumivore::testing
