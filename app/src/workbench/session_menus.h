// The two popup menus of a session, the right-press menu of a row or the
// header and the detail pane's "更多", and the name an export suggests.
// Built anew for every popup, so each title names the opposite of the
// session's current state.
#pragma once

#include <QPointF>

#include <string>
#include <string_view>
#include <vector>

#include "commands/popup_menu.h"
#include "model/queries.h"

namespace lumivore::workbench {

// Eleven entries, every action one `SessionCommand` for the session's key;
// the hide entry and its separator only for a main session.
std::vector<commands::PopupMenuEntry> session_row_menu(const lumivore_core::model::SessionInfo& session);

// The "更多" menu of the open session; none without one.
std::vector<commands::PopupMenuEntry> detail_more_menu(const lumivore_core::model::SessionInfo* session,
                                                       bool show_system_messages);

// Where "更多" opens its menu: 8 left of and 14 below the click.
QPointF more_menu_point(QPointF click);

// The title's first 60 characters with / \ : * ? " < > |, line feed,
// carriage return and tab as spaces, trimmed; "session" when nothing is
// left; then ".html" or ".md".
std::string export_file_name(std::string_view title, bool html);

}  // namespace lumivore::workbench
