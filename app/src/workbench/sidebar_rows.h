// The sidebar's navigation rows in their order: the pages, the scopes of
// the sessions section, one row per project and the settings. The same
// list is what the arrow keys step through.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/agent.h"
#include "model/queries.h"
#include "views/composition.h"
#include "workbench/list_scope.h"

namespace lumivore::workbench {

enum class SidebarSection : std::uint8_t { Pages = 0, Sessions = 1, Projects = 2, Footer = 3 };

struct SidebarRow {
  std::string id;
  std::string label;
  std::string icon;  // empty for an agent's colour dot
  std::optional<std::int64_t> count;
  SidebarSection section = SidebarSection::Pages;
  std::optional<shell::WorkbenchPage> page;  // a page row; else `scope`
  ListScope scope;

  friend bool operator==(const SidebarRow&, const SidebarRow&) = default;
};

struct SidebarState {
  bool sessions_folded = false;
  bool projects_folded = false;
  std::optional<std::int64_t> all_sessions;
  std::int64_t starred = 0;
  const std::map<lumivore_core::model::Agent, std::int64_t>* agent_counts = nullptr;
  std::span<const lumivore_core::index::ProjectRow> projects;
  ListScope scope;
};

// The folded sections' rows are left out; "收藏" shows with a starred
// session or while it is the scope.
std::vector<SidebarRow> sidebar_rows(const SidebarState& state);

// Whether `row` is the one the window shows.
bool sidebar_row_selected(const SidebarRow& row, shell::WorkbenchPage page, const ListScope& scope);

}  // namespace lumivore::workbench
