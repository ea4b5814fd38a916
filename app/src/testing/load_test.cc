// Every view of the catalogue loads, renders and shows only plain text, in
// both modes, without a single warning; and the gates catch what they are
// there for.
#include <gtest/gtest.h>

#include <QProcess>
#include <QQuickItem>

#include <chrono>
#include <string>

#include "jobs/pending.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/catalogue_case.h"
#include "testing/view_catalogue.h"
#include "theme/theme.h"

namespace lumivore::testing {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

// Lets the gate tests load a QML file they have just written into a temporary directory.
QUrl file_url(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

// Parameterised over the catalogue by LUMIVORE_EVERY_VIEW below; view() gives the entry and
// shared_dir() a home that holds a data directory.
class LoadViews : public CatalogueCase {};

TEST_P(LoadViews, InBothModesWithoutWarnings) {
  const ViewEntry& entry = view();
  const std::filesystem::path& home = shared_dir().path();
  // Each mode gets its own ScopedEnv, so HOME and LUMIVORE_APPEARANCE are set for that pass only
  // and the theme is installed after them.
  for (const char* mode : {"light", "dark"}) {
    ScopedEnv env;
    env.set("HOME", home.string()).set("LUMIVORE_APPEARANCE", mode);
    // The appearance is read when a theme is made.
    theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
    SCOPED_TRACE(mode);
    MessageGuard guard;
    // An entry with a picture function is drawn without QML. Only a non-null image and an empty
    // message list are checked before the next mode.
    if (entry.picture) {
      const auto picture = entry.picture(home / "data", std::string_view(mode) == "dark");
      ASSERT_TRUE(picture.has_value()) << picture.error().to_string();
      EXPECT_FALSE(picture->isNull());
      EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
      continue;
    }
    // Declared before the view, so the view is destroyed first and never outlives the model passed
    // to it as "model".
    std::unique_ptr<QObject> model;
    QVariantMap properties;
    if (entry.make_model) {
      model = entry.make_model(home / "data");
      properties.insert("model", QVariant::fromValue(model.get()));
    }
    auto view = load_view(entry.url(), properties, entry.size);
    ASSERT_TRUE(view.has_value()) << view.error().to_string();
    // Waits up to 10 s for the jobs to go idle, given entry.held_jobs, so the grab sees the
    // finished page.
    ASSERT_TRUE(jobs::wait_until_idle(std::chrono::seconds(10), entry.held_jobs));
    const QImage image = grab(**view);
    EXPECT_EQ(image.size(), entry.size);
    // non_plain_texts gives the objectName of each Text not set to PlainText. It is called a
    // second time only to list them in the failure message.
    EXPECT_TRUE(non_plain_texts((*view)->rootObject()).isEmpty())
        << non_plain_texts((*view)->rootObject()).join(", ").toStdString();
    EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
  }
}

LUMIVORE_EVERY_VIEW(LoadViews);

// Gate: a misspelt property must make load_view fail, and the error must name it.
TEST(LoadGates, AMisspeltPropertyFailsTheLoad) {
  TempDir dir;
  write_file(dir / "Bad.qml", "import QtQuick\nItem { widht: 10 }\n");
  MessageGuard guard;
  auto view = load_view(file_url(dir / "Bad.qml"), {}, QSize(20, 20));
  ASSERT_FALSE(view.has_value());
  EXPECT_NE(view.error().to_string().find("widht"), std::string::npos) << view.error().to_string();
}

// Gate: of the two Texts, only the one left at its default format is reported, by objectName.
TEST(LoadGates, ATextNotSetToPlainTextIsReported) {
  TempDir dir;
  write_file(dir / "Texts.qml",
             "import QtQuick\nItem {\n"
             "  Text { objectName: \"plain\"; text: \"a\"; textFormat: Text.PlainText }\n"
             "  Text { objectName: \"auto\"; text: \"<b>b</b>\" }\n"
             "}\n");
  MessageGuard guard;
  auto view = load_view(file_url(dir / "Texts.qml"), {}, QSize(40, 40));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  EXPECT_EQ(non_plain_texts((*view)->rootObject()), QStringList{"auto"});
}

// Gate: a console.warn from Component.onCompleted arrives as exactly one message containing its
// text.
TEST(LoadGates, AWarningWhileAViewLoadsIsCaught) {
  TempDir dir;
  write_file(dir / "Warns.qml", "import QtQuick\nItem { Component.onCompleted: console.warn(\"odd\") }\n");
  MessageGuard guard;
  auto view = load_view(file_url(dir / "Warns.qml"), {}, QSize(20, 20));
  ASSERT_TRUE(view.has_value());
  ASSERT_EQ(guard.messages().size(), 1);
  EXPECT_TRUE(guard.messages().front().contains("odd"));
}

// Runs qmllint with the module directory as an import path and gives it up to 60 s. The misspelt
// member of Root must give a non-zero exit and appear in the output.
TEST(LoadGates, QmllintRejectsAnUnknownMemberOfTheModule) {
  TempDir dir;
  write_file(dir / "Lint.qml", "import QtQuick\nimport Lumivore\nItem { property string v: Root.verison }\n");
  QProcess lint;
  lint.start(QStringLiteral(LUMIVORE_QMLLINT),
             {"-I", QStringLiteral(LUMIVORE_QML_DIR), QString::fromStdString((dir / "Lint.qml").string())});
  ASSERT_TRUE(lint.waitForFinished(60000));
  const QString output = QString::fromUtf8(lint.readAllStandardOutput() + lint.readAllStandardError());
  EXPECT_NE(lint.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("verison")) << output.toStdString();
}

}  // namespace
}  // namespace lumivore::testing
