// The desktop application: application object, style, fonts, theme, the
// root object, then the root view from the module's resources.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "shell/root.h"
#include "shell/startup.h"
#include "theme/portal_settings.h"
#include "theme/theme.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

int main(int argc, char** argv) {
  // Widgets only serve the tray icon and its popup menus.
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  // The theme follows the desktop from here on; QML only reads it.
  lumivore::theme::Theme::install(std::make_unique<lumivore::theme::PortalSettings>());

  lumivore::shell::Root root;
  lumivore::shell::Root::set_instance(&root);

  QQmlApplicationEngine engine;
  lumivore::shell::prepare_engine(engine);
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
      Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/shell/Main.qml")));
  const int code = QApplication::exec();
  lumivore::shell::Root::set_instance(nullptr);
  return code;
}
