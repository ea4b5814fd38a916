#include <QByteArray>
#include <QFile>

#include "theme/token_palettes.h"

namespace lumivore::theme {

std::string_view design_tokens_text() {
  // The module's resources hold the file; it is read once and kept.
  static const QByteArray text = [] {
    QFile file(QStringLiteral(":/qt/qml/Lumivore/assets/design-tokens.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  return {text.constData(), static_cast<std::size_t>(text.size())};
}

}  // namespace lumivore::theme
