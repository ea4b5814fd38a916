/*
 * Folds a newest-first list of live sessions into one row per project label and agent, summing
 * tokens and keeping the key and time of the group's most recent session.
 */
#include "store/live_rows.h"

#include <algorithm>

namespace lumivore::dashboard {

std::vector<LiveRow> group_sessions_by_project(const std::vector<lumivore_core::index::LiveSession>& sessions) {
  std::vector<LiveRow> rows;
  for (const auto& live : sessions) {
    const std::string& project = live.session.project;
    const std::string label = project.empty() ? std::string(kNoProject) : project;
    // A linear search of the rows built so far; the first session of a group fixes the row's
    // position.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const LiveRow& r) {
      return r.agent == live.session.agent && r.label == label;
    });
    if (row == rows.end()) {
      rows.push_back({label, live.session.key, live.updated_at, live.tokens, live.session.agent});
      continue;
    }
    row->tokens += live.tokens;
    // The list is newest first, but an equal or older family can follow.
    if (live.updated_at > row->last_active) {
      row->last_active = live.updated_at;
      row->session_key = live.session.key;
    }
  }
  return rows;
}

}  // namespace lumivore::dashboard
