// The item each view declares around its area: a focus scope with a key
// context and the view model that handles its actions. A key bound in its
// context is dispatched and accepted; any other key goes on to the
// enclosing scope, so the innermost context is tried first. The window's
// outermost scope also takes the global bindings, so each keystroke has one
// owner and a focused text input keeps its own editing keys.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "commands/action_handler.h"
#include "style/styles.h"

namespace lumivore::commands {

class KeyScope : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::style::KeyContext keyContext READ key_context WRITE set_key_context NOTIFY keyContextChanged)
  // A QObject that implements ActionHandler; anything else handles nothing.
  Q_PROPERTY(QObject* handler READ handler WRITE set_handler NOTIFY handlerChanged)
  Q_PROPERTY(bool globalKeys READ global_keys WRITE set_global_keys NOTIFY globalKeysChanged)

 public:
  explicit KeyScope(QQuickItem* parent = nullptr);

  style::KeyContext key_context() const { return context_; }
  void set_key_context(style::KeyContext context);
  QObject* handler() const { return handler_; }
  void set_handler(QObject* handler);
  bool global_keys() const { return global_keys_; }
  void set_global_keys(bool on);

  // The handler as an ActionHandler; null when unset, gone or of another kind.
  ActionHandler* action_handler() const;

 Q_SIGNALS:
  void keyContextChanged();
  void handlerChanged();
  void globalKeysChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  style::KeyContext context_ = style::KeyContext::Workbench;
  QPointer<QObject> handler_;
  bool global_keys_ = false;
};

}  // namespace lumivore::commands
