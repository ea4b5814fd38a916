/*
 * Builds the sidebar's ordered navigation rows from a snapshot of counts, fold flags, projects and
 * the current scope, and decides whether a row is selected. Page rows carry a page and no count;
 * scope rows carry a scope and an optional count. Ids are fixed names for pages and scopes, the
 * agent's ordinal for agents and the project's index for projects; the model diffs rows by these
 * ids.
 */
#include "workbench/sidebar_rows.h"

#include "workbench/session_steps.h"

namespace lumivore::workbench {

using shell::WorkbenchPage;

namespace {

SidebarRow page_row(std::string id, std::string label, std::string icon, SidebarSection section, WorkbenchPage page) {
  // No count and a default scope: a page row is told apart by its page.
  return {std::move(id), std::move(label), std::move(icon), std::nullopt, section, page, {}};
}

SidebarRow scope_row(std::string id, std::string label, std::string icon, std::optional<std::int64_t> count,
                     SidebarSection section, ListScope scope) {
  return {std::move(id), std::move(label), std::move(icon), count, section, std::nullopt, std::move(scope)};
}

}  // namespace

std::vector<SidebarRow> sidebar_rows(const SidebarState& state) {
  std::vector<SidebarRow> rows = {
      page_row("nav-dash", "行情看板", "icons/layout-dashboard.svg", SidebarSection::Pages, WorkbenchPage::Dashboard),
      page_row("nav-journal", "每日回顾", "icons/calendar.svg", SidebarSection::Pages, WorkbenchPage::Journal),
      page_row("nav-ask", "问历史", "icons/book-open.svg", SidebarSection::Pages, WorkbenchPage::Ask),
  };
  // A folded section leaves out all of its rows; the three pages and settings always remain.
  if (!state.sessions_folded) {
    rows.push_back(scope_row("nav-all", "全部会话", "icons/inbox.svg", state.all_sessions, SidebarSection::Sessions,
                             ListScope::all()));
    // Kept while it is the scope even with no starred session, so the selected row does not
    // vanish.
    if (state.starred > 0 || state.scope.kind == ListScope::Kind::Starred) {
      rows.push_back(scope_row("nav-starred", "收藏", "icons/star.svg", state.starred, SidebarSection::Sessions,
                               ListScope::starred()));
    }
    // A null agent_counts gives no agent rows.
    if (state.agent_counts) {
      for (const auto& [agent, count] : sidebar_agent_entries(*state.agent_counts)) {
        // Agents have no icon file; the empty icon stands for the colour dot.
        rows.push_back(scope_row("nav-agent" + std::to_string(agent.ordinal()), std::string(agent.display_name()),
                                 "", count, SidebarSection::Sessions, ListScope::of_agent(agent)));
      }
    }
  }
  if (!state.projects_folded) {
    for (std::size_t i = 0; i < state.projects.size(); ++i) {
      const auto& project = state.projects[i];
      // Project ids go by index, so reordering the projects changes which project an id names.
      rows.push_back(scope_row("proj" + std::to_string(i), project.name, "icons/folder.svg", project.sessions,
                               SidebarSection::Projects, ListScope::of_project(project.path)));
    }
  }
  rows.push_back(page_row("nav-settings", "设置", "icons/settings.svg", SidebarSection::Footer, WorkbenchPage::Settings));
  return rows;
}

bool sidebar_row_selected(const SidebarRow& row, WorkbenchPage page, const ListScope& scope) {
  // A page row is selected only on its own page, whatever the scope.
  if (row.page) return *row.page == page;
  // A scope row is selected only on the sessions page with an equal scope; a project scope with no
  // row selects nothing.
  return page == WorkbenchPage::Sessions && row.scope == scope;
}

}  // namespace lumivore::workbench
