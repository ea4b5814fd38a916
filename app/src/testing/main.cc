// The app's test program: an offscreen, software-rendered application with
// a private runtime directory and a fixed time zone, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdlib>
#include <ctime>

#include "index/agents_off.h"
#include "shell/startup.h"
#include "testing/temp_env.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)
Q_IMPORT_QML_PLUGIN(Lumivore_TestingPlugin)

namespace {

// A Store's settings switch agents off for the whole process, as the
// application's one set; a test that saves settings must not leave its set
// to the tests after it in the same program.
class AgentsBackOn : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { lumivore_core::index::set_agents_off({}); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new AgentsBackOn);  // owned by the listener list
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
