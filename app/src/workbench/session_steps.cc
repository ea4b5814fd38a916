/*
 * Computes small list values for the sessions pane: which agents get sidebar entries, the labels
 * of a session's child sessions, and the shell text that resumes a session. Each function builds
 * its result from its argument alone.
 */
#include "workbench/session_steps.h"

#include <algorithm>
#include <string>

#include "model/resume.h"
#include "model/text.h"

namespace lumivore::workbench {

namespace model = lumivore_core::model;

std::vector<std::pair<Agent, std::int64_t>> sidebar_agent_entries(const std::map<Agent, std::int64_t>& counts) {
  std::vector<std::pair<Agent, std::int64_t>> out;
  // Walking Agent::all() rather than the map makes the output follow Agent order; agents missing
  // from the map, or with a count below 1, are left out.
  for (Agent agent : Agent::all()) {
    const auto it = counts.find(agent);
    if (it != counts.end() && it->second >= 1) out.emplace_back(agent, it->second);
  }
  return out;
}

std::vector<ChildLabel> detail_child_session_labels(std::span<const SubagentEntry> children) {
  std::vector<ChildLabel> out;
  out.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::size_t n = i + 1;
    const std::string& title = children[i].title;
    // The number counts every child, titled or not, so an untitled third child reads "#3 #3".
    const std::string number = "#" + std::to_string(n);
    out.push_back({children[i].key, number + " " + (title.empty() ? number : title)});
  }
  return out;
}

std::optional<std::string> resume_command_text(const model::SessionInfo& session) {
  std::optional<std::string> command = model::resume_command(session);
  if (!command) return std::nullopt;
  // Without a project path the command is returned bare, with no cd.
  if (session.project_path.empty()) return command;
  // The path is single-quoted for the shell; /w/it's becomes '/w/it'\''s'.
  return "cd " + model::shell_single_quoted(session.project_path) + " && " + *command;
}

}  // namespace lumivore::workbench
