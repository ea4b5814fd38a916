#include "shell/root.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "version/version.h"

namespace lumivore::shell {

Root* Root::instance_ = nullptr;

Root::Root(QObject* parent) : QObject(parent) {}

Root* Root::create(QQmlEngine*, QJSEngine*) {
  // A view loaded by a test without a start-up gets a root of its own,
  // which the engine then owns.
  if (instance_ == nullptr) return new Root(nullptr);
  QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
  return instance_;
}

void Root::set_instance(Root* root) { instance_ = root; }

QString Root::version() const { return QString::fromLatin1(version::kVersion); }

}  // namespace lumivore::shell
