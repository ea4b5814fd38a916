/*
 * Builds one DragGhost child per agent, in the order Agent::all() yields, and hands them out by
 * index. Any index out of range gives null, and make ignores its path.
 */
#include "testing/drag_ghost_samples.h"

namespace lumivore::testing {

DragGhostSamples::DragGhostSamples(QObject* parent) : QObject(parent) {
  for (const auto agent : lumivore_core::model::Agent::all()) ghosts_.push_back(new controls::DragGhost(agent, this));
}

std::unique_ptr<QObject> DragGhostSamples::make(const std::filesystem::path&) {
  return std::make_unique<DragGhostSamples>();
}

controls::DragGhost* DragGhostSamples::at(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return ghosts_[static_cast<std::size_t>(index)];
}

}  // namespace lumivore::testing
