#include "shell/startup.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

#include "assets/image_providers.h"
#include "paint/shadow_image.h"
#include "style/fonts.h"

namespace lumivore::shell {

void prepare_application() {
  // The ready-made controls follow our palette only in the Basic style.
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  QGuiApplication::setFont(style::ui_font(14));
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
