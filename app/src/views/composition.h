// What the main window shows, from the workbench's state: the guide alone
// while it is open; else the sidebar, the page, and the AI set-up dialog
// over it. The window's slots bind to this.
#pragma once

#include <cstdint>

namespace lumivore::shell {

// The workbench's own page numbering (the page actions number differently).
enum class WorkbenchPage : std::uint8_t { Sessions = 0, Dashboard = 1, Journal = 2, Ask = 3, Settings = 4 };

// What the sessions page's detail pane holds.
enum class DetailContent : std::uint8_t { Session, Overview, Empty };

struct CompositionState {
  bool guide_open = false;
  WorkbenchPage page = WorkbenchPage::Sessions;
  // A session is selected; its details may still be on their way, or
  // name no indexed session.
  bool session_open = false;
  bool session_loaded = false;
  bool scope_all = true;
  // The search text's length in characters (code points).
  int search_length = 0;
  bool dialog_open = false;
};

struct Composition {
  bool guide = false;
  bool sidebar = false;
  // Meaningful only with the sidebar shown.
  WorkbenchPage page = WorkbenchPage::Sessions;
  DetailContent detail = DetailContent::Empty;
  bool dialog = false;
  friend bool operator==(const Composition&, const Composition&) = default;
};

Composition compose(const CompositionState& state);

}  // namespace lumivore::shell
