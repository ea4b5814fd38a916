// The object that hands the back end to QML. It is made in C++ before any
// QML file loads, so views never see it half-built.
#pragma once

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivore::shell {

class Root : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString version READ version CONSTANT)

 public:
  explicit Root(QObject* parent = nullptr);

  // The engine asks for the singleton through this; it hands out the one
  // instance made at start-up and keeps ownership in C++.
  static Root* create(QQmlEngine*, QJSEngine*);
  static void set_instance(Root* root);

  QString version() const;

 private:
  static Root* instance_;
};

}  // namespace lumivore::shell
