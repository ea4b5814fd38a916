// The preview under the pointer while a quota row is dragged to a new
// place: the dragged row's agent, drawn as its logo and display name. One
// is made per drag and dropped when the drag ends.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/agent.h"

namespace lumivore::controls {

class DragGhost : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(DragGhostModel)
  QML_UNCREATABLE("made when a drag starts")
  Q_PROPERTY(int agent READ agent CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)

 public:
  explicit DragGhost(lumivore_core::model::Agent agent, QObject* parent = nullptr);

  int agent() const { return static_cast<int>(agent_.ordinal()); }
  // "Claude", "Kimi Code", "Oh My Pi", ...
  QString name() const;

 private:
  lumivore_core::model::Agent agent_;
};

}  // namespace lumivore::controls
