// Renders views of the catalogue offscreen into PNG files.
#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "shell/startup.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lumivore::shell::prepare_application();
  return 0;
}
