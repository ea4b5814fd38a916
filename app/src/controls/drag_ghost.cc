#include "controls/drag_ghost.h"

#include <array>
#include <string_view>

namespace lumivore::controls {

DragGhost::DragGhost(lumivore_core::model::Agent agent, QObject* parent) : QObject(parent), agent_(agent) {}

QString DragGhost::name() const {
  // The agents' display names, but the two that carry their tool's word.
  static constexpr std::array<std::string_view, lumivore_core::model::Agent::kCount> kNames = {
      "Claude", "Codex", "Cursor",  "Kimi Code", "OpenCode",         "Oh My Pi",
      "Pi",     "PopAgent", "Grok", "DeepSeek Harness", "CodeBuddy Code", "WorkBuddy",
  };
  const std::string_view name = kNames[agent_.ordinal()];
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace lumivore::controls
