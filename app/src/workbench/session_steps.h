// List steps of the sessions pane: sidebar agent entries, the detail pane's
// child labels and the copied resume command.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/agent.h"
#include "model/queries.h"

namespace lumivore::workbench {

using lumivore_core::model::Agent;

// Agents in `Agent` order with at least one session; counts never reorder.
std::vector<std::pair<Agent, std::int64_t>> sidebar_agent_entries(const std::map<Agent, std::int64_t>& counts);

struct SubagentEntry {
  std::string key;
  std::string title;
};

struct ChildLabel {
  std::string key;
  std::string label;
};

// "#n title", n counted from 1 over all children; an untitled child reads "#n #n".
std::vector<ChildLabel> detail_child_session_labels(std::span<const SubagentEntry> children);

// The text copied to resume `session` in a shell: "cd '{}' && {}" with the
// project path quoted, bare without a project; none when the agent has no
// resume command. A sub-agent resumes its parent, the only id agents accept.
std::optional<std::string> resume_command_text(const lumivore_core::model::SessionInfo& session);

}  // namespace lumivore::workbench
