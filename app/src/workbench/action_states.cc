/*
 * Decides for each action kind whether the workbench takes it, based on whether the guide is open,
 * the current page and whether a session is loaded.
 */
#include "workbench/action_states.h"

namespace lumivore::workbench {

bool action_available(commands::ActionKind kind, const ActionState& state) {
  using K = commands::ActionKind;
  // Checked before the switch, so an open guide turns off every kind.
  if (state.guide_open) return false;
  const bool sessions = state.page == shell::WorkbenchPage::Sessions;
  switch (kind) {
    case K::FocusNextPane:
    case K::FocusPrevPane:
    case K::OpenSessionKey:
    case K::Find:
    case K::Minimize:
    case K::Zoom:
    case K::CloseWindow:
      return true;
    case K::ClearSearch:
    case K::ToggleShowHidden:
    case K::SessionCommand:
      return sessions;
    case K::ExportMarkdown:
    case K::ExportHtml:
    case K::RevealInFinder:
    case K::ShowTranscript:
    case K::ShowContext:
    case K::ToggleMineOnly:
    case K::ToggleSystemMessages:
    case K::ToggleHideSession:
    case K::ToggleStar:
    case K::EditNote:
    case K::CopyResume:
    case K::AiReview:
      // These need both the sessions page and a loaded session.
      return sessions && state.session_loaded;
    case K::PrevDay:
    case K::NextDay:
      return state.page == shell::WorkbenchPage::Journal;
    // Kinds not listed here are never available.
    default:
      return false;
  }
}

}  // namespace lumivore::workbench
