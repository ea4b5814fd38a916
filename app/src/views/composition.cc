/*
 * Maps workbench state to what the window shows; an open guide hides everything else, even an open
 * dialog.
 */
#include "views/composition.h"

namespace lumivore::shell {

Composition compose(const CompositionState& state) {
  Composition out;
  if (state.guide_open) {
    out.guide = true;
    return out;
  }
  out.sidebar = true;
  out.page = state.page;
  out.dialog = state.dialog_open;
  if (state.session_open) {
    out.detail = state.session_loaded ? DetailContent::Session : DetailContent::Empty;
  } else if (state.scope_all && state.search_length <= 1) {
    out.detail = DetailContent::Overview;
  }
  return out;
}

}  // namespace lumivore::shell
