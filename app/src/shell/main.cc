// The desktop application's entry: the flag, the application object, the
// launch, then the event loop until the program quits.
#include <QApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <span>
#include <variant>

#include "shell/launch.h"
#include "shell/test_hooks.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

namespace {

// The worker threads are never joined: they end with the process, so it
// ends here, with everything they might still use alive.
[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

// Only where a window system is up; offscreen the message is on stderr.
void show_stop(const std::string& text) {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  QQmlApplicationEngine engine;
  engine.setInitialProperties({{QStringLiteral("message"), QString::fromStdString(text)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/shell/FatalDialog.qml")));
  if (engine.rootObjects().isEmpty()) return;
  QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Read before the application object takes its own options out.
  const bool tray_only = lumivore::shell::tray_only_flag(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
  // Widgets only serve the tray icon and its popup menus.
  QApplication app(argc, argv);
  // The status item keeps the program alive without a window.
  QApplication::setQuitOnLastWindowClosed(false);
  lumivore::shell::pin_clock_from_env();

  auto launched = lumivore::shell::launch({.tray_only = tray_only});
  if (std::holds_alternative<lumivore::shell::HandedOver>(launched)) end_process(0);
  if (const auto* stop = std::get_if<lumivore::shell::Stop>(&launched)) {
    std::cerr << stop->text << '\n';
    show_stop(stop->text);
    end_process(1);
  }
  lumivore::shell::start_item_tree_probe(*std::get<std::unique_ptr<lumivore::shell::Running>>(launched));
  end_process(QApplication::exec());
}
