// The app's test program: an offscreen, software-rendered application with
// a private runtime directory and a fixed time zone, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdlib>
#include <ctime>

#include "shell/startup.h"
#include "testing/temp_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  lumivore_core::testing::TempDir runtime_dir;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  setenv("XDG_RUNTIME_DIR", runtime_dir.path().c_str(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  return RUN_ALL_TESTS();
}
