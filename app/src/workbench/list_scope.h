// What the session list shows: every session, the starred ones, one agent's
// or one project's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "model/agent.h"

namespace lumivore::workbench {

struct ListScope {
  enum class Kind : std::uint8_t { All, Starred, Agent, Project };
  Kind kind = Kind::All;
  lumivore_core::model::Agent agent = lumivore_core::model::Agent::Claude;  // Agent only
  std::string project;                                                       // Project only: its path

  static ListScope all() { return {}; }
  static ListScope starred() { return {Kind::Starred, lumivore_core::model::Agent::Claude, {}}; }
  static ListScope of_agent(lumivore_core::model::Agent a) { return {Kind::Agent, a, {}}; }
  static ListScope of_project(std::string path) {
    return {Kind::Project, lumivore_core::model::Agent::Claude, std::move(path)};
  }

  friend bool operator==(const ListScope&, const ListScope&) = default;
};

}  // namespace lumivore::workbench
