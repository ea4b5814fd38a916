#include "shell/startup.h"

#include <QQmlEngine>
#include <QQuickStyle>

namespace lumivore::shell {

void prepare_application() {
  QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void prepare_engine(QQmlEngine& engine) { (void)engine; }

}  // namespace lumivore::shell
