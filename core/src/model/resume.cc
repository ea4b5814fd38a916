/*
 * Builds a session's resume line. shell_quote keeps an id made only of letters, digits and
 * ._-:/@+=, as it is and single-quotes anything else. resume_command quotes the native id of the
 * session's key, or of its parent's key for a sub-agent with one.
 */
#include "model/resume.h"

#include <algorithm>

namespace lumivore_core::model {
namespace {

bool safe_in_shell(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("._-:/@+=,").find(c) != std::string_view::npos;
}

}  // namespace

std::string shell_single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string shell_quote(std::string_view text) {
  // An empty text fails this test, so it becomes '' and still counts as one word.
  if (!text.empty() && std::ranges::all_of(text, safe_in_shell)) return std::string(text);
  return shell_single_quoted(text);
}

std::optional<std::string> resume_command(const SessionInfo& session) {
  const std::string_view key =
      session.kind == SessionKind::Subagent && session.parent_key ? *session.parent_key : session.key;
  return session.agent.resume_command(shell_quote(native_id_of(key)));
}

}  // namespace lumivore_core::model
