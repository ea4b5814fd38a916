#include "controls/drag_ghost.h"

namespace lumivore::controls {

DragGhost::DragGhost(lumivore_core::model::Agent agent, QObject* parent) : QObject(parent), agent_(agent) {}

QString DragGhost::name() const {
  const std::string_view name = agent_.display_name();
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace lumivore::controls
