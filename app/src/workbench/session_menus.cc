/*
 * Builds the popup menus for a session and the file name an export suggests. The row menu binds
 * each action to the session's key through a SessionCommand. The detail pane's menu uses unit
 * actions that carry no key. Toggling titles (star, hide, system messages) are picked from the
 * session's flags when the menu is built, and the copy entry is greyed when resume_command_text
 * gives no command. export_file_name cuts the title to 60 characters first, then replaces
 * characters and trims.
 */
#include "workbench/session_menus.h"

#include "base/utf8.h"
#include "workbench/hidden_flag.h"
#include "workbench/session_steps.h"

namespace lumivore::workbench {

namespace {

using commands::Action;
using commands::ActionKind;
using commands::PopupMenuEntry;
using commands::SessionCommand;
using commands::SessionCommandKind;
using lumivore_core::model::SessionInfo;
using lumivore_core::model::SessionKind;

PopupMenuEntry command_entry(const char* title, const char* keys, const std::string& key, SessionCommandKind kind) {
  return PopupMenuEntry::action(QString::fromUtf8(title), std::string(keys),
                                Action::session(SessionCommand{key, kind}));
}

PopupMenuEntry unit_entry(const char* title, const char* keys, ActionKind kind) {
  return PopupMenuEntry::action(QString::fromUtf8(title), std::string(keys), Action::unit(kind));
}

// is_hidden, not the hidden field alone, picks the title; the tests show an automatic session
// reading 取消隐藏 while hidden is untouched.
const char* hide_title(const SessionInfo& session) { return is_hidden(session) ? "取消隐藏" : "隐藏会话"; }

// Path separators, the characters Windows forbids in file names, and line feed, carriage return
// and tab all become a space.
bool replaced_in_file_name(char32_t c) {
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case '\n':
    case '\r':
    case '\t':
      return true;
    default:
      return false;
  }
}

}  // namespace

// The order is fixed: the tests index entries by position, with 3 the copy entry and 10 the hide
// entry of a main session.
std::vector<PopupMenuEntry> session_row_menu(const SessionInfo& session) {
  const std::string& key = session.key;
  std::vector<PopupMenuEntry> out;
  out.push_back(command_entry(session.starred ? "取消收藏" : "收藏", "cmd-d", key, SessionCommandKind::Star));
  out.push_back(command_entry("添加备注…", "shift-cmd-n", key, SessionCommandKind::Note));
  out.push_back(PopupMenuEntry::separator());
  // The entry is greyed rather than dropped, so later positions stay put; agents without a resume
  // command give no text.
  out.push_back(command_entry("复制恢复命令", "shift-cmd-c", key, SessionCommandKind::CopyResume)
                    .disabled(!resume_command_text(session).has_value()));
  out.push_back(command_entry("AI 回顾", "shift-cmd-a", key, SessionCommandKind::AiReview));
  out.push_back(PopupMenuEntry::separator());
  out.push_back(command_entry("导出为 Markdown…", "cmd-e", key, SessionCommandKind::ExportMarkdown));
  out.push_back(command_entry("导出为网页…", "shift-cmd-e", key, SessionCommandKind::ExportHtml));
  out.push_back(command_entry("在文件管理器中显示", "cmd-r", key, SessionCommandKind::Reveal));
  // Only main sessions can be hidden; sub-agent and internal sessions end at the reveal entry,
  // nine entries in all.
  if (session.kind == SessionKind::Main) {
    out.push_back(PopupMenuEntry::separator());
    out.push_back(command_entry(hide_title(session), "cmd-backspace", key, SessionCommandKind::Hide));
  }
  return out;
}

std::vector<PopupMenuEntry> detail_more_menu(const SessionInfo* session, bool show_system_messages) {
  std::vector<PopupMenuEntry> out;
  // With no open session the menu is empty.
  if (session == nullptr) return out;
  // Unit actions carry no session key, unlike the row menu's SessionCommand actions.
  out.push_back(unit_entry("导出为 Markdown…", "cmd-e", ActionKind::ExportMarkdown));
  out.push_back(unit_entry("导出为网页…", "shift-cmd-e", ActionKind::ExportHtml));
  out.push_back(PopupMenuEntry::separator());
  out.push_back(unit_entry("在文件管理器中显示", "cmd-r", ActionKind::RevealInFinder));
  out.push_back(unit_entry(show_system_messages ? "隐藏系统消息" : "显示系统消息", "shift-cmd-s",
                           ActionKind::ToggleSystemMessages));
  if (session->kind == SessionKind::Main) {
    out.push_back(PopupMenuEntry::separator());
    out.push_back(unit_entry(hide_title(*session), "cmd-backspace", ActionKind::ToggleHideSession));
  }
  return out;
}

// Example: a click at (100, 50) opens the menu at (92, 64).
QPointF more_menu_point(QPointF click) { return click + QPointF(-8, 14); }

std::string export_file_name(std::string_view title, bool html) {
  // The cut comes before replacing and trimming, so 59 x's, a space and "yz" keep only the 59 x's:
  // the 60th character is the space, which the trim then drops.
  const std::string_view head = title.substr(0, lumivore_core::utf8::prefix_bytes(title, 60));
  std::string stem;
  stem.reserve(head.size());
  // Each byte is tested on its own; every replaced character is ASCII, while UTF-8 lead and
  // continuation bytes are all 0x80 or above, so multibyte characters pass through whole.
  for (char c : head) stem += replaced_in_file_name(static_cast<unsigned char>(c)) ? ' ' : c;
  std::string trimmed(lumivore_core::utf8::trim(stem));
  // An empty title, or one made only of replaced characters and spaces, falls back to "session".
  if (trimmed.empty()) trimmed = "session";
  return trimmed + (html ? ".html" : ".md");
}

}  // namespace lumivore::workbench
