// qmllint knows the theme's members: a misspelt token fails the gate, the
// right one passes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include "testing/temp_env.h"

namespace lumivore::theme {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

struct Lint {
  int exit_code;
  QString output;
};

// Writes the given Rectangle body into a temporary Probe.qml that imports Lumivore. It runs
// qmllint with the module directory on its import path and returns the exit code with stdout and
// stderr joined, so a failure can print what the linter said.
Lint lint(const std::string& body) {
  TempDir dir;
  write_file(dir / "Probe.qml", "import QtQuick\nimport Lumivore\nRectangle {\n" + body + "\n}\n");
  QProcess process;
  process.start(QStringLiteral(LUMIVORE_QMLLINT),
                {"-I", QStringLiteral(LUMIVORE_QML_DIR), QString::fromStdString((dir / "Probe.qml").string())});
  // Gives the linter up to 60 seconds.
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// The good probe uses one token each from Theme and ViewsTheme. The bad one misspells bg_subtle,
// proving names are resolved rather than accepted blindly.
TEST(ThemeLint, TokenNamesAreChecked) {
  const Lint good = lint("  color: Theme.bg_subtle\n  border.color: ViewsTheme.primary_hover_background");
  EXPECT_EQ(good.exit_code, 0) << good.output.toStdString();
  EXPECT_FALSE(good.output.contains("Warning")) << good.output.toStdString();

  const Lint bad = lint("  color: Theme.bg_subtel");
  EXPECT_NE(bad.exit_code, 0) << bad.output.toStdString();
  EXPECT_TRUE(bad.output.contains("bg_subtel")) << bad.output.toStdString();
}

}  // namespace
}  // namespace lumivore::theme
