/*
 * Builds the list of columns shown on the current page and steps through it by delta, wrapping at
 * both ends.
 */
#include "workbench/focus_cycle.h"

#include <algorithm>
#include <vector>

namespace lumivore::workbench {

std::optional<Pane> next_pane(Pane focused, int delta, shell::WorkbenchPage page, bool session_open,
                              bool setup_dialog_open) {
  if (setup_dialog_open) return std::nullopt;
  std::vector<Pane> panes = {Pane::Sidebar};
  if (page == shell::WorkbenchPage::Sessions) {
    panes.push_back(Pane::List);
    if (session_open) panes.push_back(Pane::Detail);
  } else if (page == shell::WorkbenchPage::Journal) {
    panes.push_back(Pane::Journal);
  }
  const auto at = std::ranges::find(panes, focused);
  // A focus not among the shown columns, such as None or a pane from another page, goes to the
  // first column for a positive delta and to the last otherwise, including delta 0.
  if (at == panes.end()) return delta < 1 ? panes.back() : panes.front();
  const auto n = static_cast<int>(panes.size());
  // Adding n before the second modulo keeps a negative step in range. At index 0 of three columns
  // with delta −1, (−1 % 3 + 3) % 3 = 2.
  const int next = ((static_cast<int>(at - panes.begin()) + delta) % n + n) % n;
  return panes[static_cast<std::size_t>(next)];
}

}  // namespace lumivore::workbench
