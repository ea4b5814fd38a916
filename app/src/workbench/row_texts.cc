/*
 * Builds the display strings for session-list and hit-list rows from a session record or a hit
 * group. Each function stands alone and returns an empty string or none when its part of the row
 * should not show. Titles go through one_line so that no row text spans two lines.
 */
#include "workbench/row_texts.h"

#include <algorithm>

#include "format/numbers.h"
#include "workbench/hidden_flag.h"

namespace lumivore::workbench {

std::string one_line(std::string_view text) {
  std::string out(text);
  // Only '\n' is replaced, one space per line feed, so "a\n\nb" becomes "a  b"; a '\r' stays.
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

std::string session_row_title(const lumivore_core::model::SessionInfo& session) {
  if (session.title.empty()) return "(无标题)";
  return one_line(session.title);
}

std::optional<std::string> hidden_pill(const lumivore_core::model::SessionInfo& session) {
  if (!is_hidden(session)) return std::nullopt;
  // Once is_hidden has passed, only an explicit true user flag picks the first pill; an unset or
  // false flag falls to the automatic one.
  return session.hidden.value_or(false) ? "已隐藏" : "自动隐藏";
}

std::string subagent_text(const lumivore_core::model::SessionInfo& session) {
  if (session.subagents < 1) return {};
  return "· " + std::to_string(session.subagents) + " 子代理";
}

std::string tokens_text(std::int64_t tokens) { return tokens > 0 ? ui::format_count(tokens) : std::string(); }

std::string cost_text(double cost) { return cost > 0 ? ui::format_usd(cost) : std::string(); }

std::string hit_row_title(const HitGroup& group) {
  // The two titles are joined before flattening, so line feeds in either become spaces. An empty
  // child title leaves a trailing " › ".
  if (group.parent_title) return one_line(*group.parent_title + " › " + group.session.title);
  return one_line(group.session.title);
}

std::string hit_count_text(const HitGroup& group) {
  if (group.positions.size() < 2) return {};
  return std::to_string(group.positions.size()) + " 处";
}

std::optional<std::int64_t> hit_time(const HitGroup& group) {
  // A title-only group still carries the title row's time in head_ts, so the session's last update
  // is used instead.
  if (group.positions.empty()) return group.session.updated_at;
  return group.head_ts;
}

}  // namespace lumivore::workbench
