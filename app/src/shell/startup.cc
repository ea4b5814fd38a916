#include "shell/startup.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTranslator>

#include <memory>

#include "assets/image_providers.h"
#include "paint/shadow_image.h"
#include "style/fonts.h"

namespace lumivore::shell {

void prepare_application() {
  // The ready-made controls follow our palette only in the Basic style.
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  QGuiApplication::setFont(style::ui_font(14));
  // Qt's own windows (the save dialog, its buttons and questions) speak
  // the UI's language. Only Qt's base catalogue: the QML engine's
  // messages stay as they are printed to the log.
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.release());  // the application owns it
  }
}

void prepare_engine(QQmlEngine& engine) {
  // Qt 6.4 does not look in the resources' module root by itself (6.5
  // does); without it only the module's C++ types would be found.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // The engine owns its providers.
  engine.addImageProvider(QStringLiteral("icon"), new assets::IconImageProvider);
  engine.addImageProvider(QStringLiteral("sprite"), new assets::SpriteImageProvider);
  engine.addImageProvider(QStringLiteral("asset"), new assets::AssetImageProvider);
  engine.addImageProvider(QStringLiteral("rounded"), new assets::RoundedImageProvider);
  engine.addImageProvider(QStringLiteral("shadow"), new paint::ShadowImageProvider);
}

}  // namespace lumivore::shell
