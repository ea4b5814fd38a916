// One drag preview per agent, in agent order, for the catalogue's sheet.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "controls/drag_ghost.h"

namespace lumivore::testing {

class DragGhostSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the catalogue")
  Q_PROPERTY(int count READ count CONSTANT)

 public:
  explicit DragGhostSamples(QObject* parent = nullptr);
  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir);

  int count() const { return static_cast<int>(ghosts_.size()); }
  Q_INVOKABLE lumivore::controls::DragGhost* at(int index) const;

 private:
  std::vector<controls::DragGhost*> ghosts_;  // children
};

}  // namespace lumivore::testing
