// What a row of the session list and of the hit list says: one line of
// title, the hidden pill, the second line's parts and the numbers. Pure
// functions over a session's record; the list models hand them to the rows
// per visible row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/queries.h"
#include "workbench/search_rules.h"

namespace lumivore::workbench {

// Line feeds as spaces, so a title or note stays on its line.
std::string one_line(std::string_view text);

// The title on one line, "(无标题)" when it is empty.
std::string session_row_title(const lumivore_core::model::SessionInfo& session);

// "已隐藏" when the user hid it, "自动隐藏" when it is hidden only because a
// script started it, none when it is shown.
std::optional<std::string> hidden_pill(const lumivore_core::model::SessionInfo& session);

// "· 3 子代理"; empty without a child session.
std::string subagent_text(const lumivore_core::model::SessionInfo& session);

// The numbers of a row: each empty unless above 0.
std::string tokens_text(std::int64_t tokens);
std::string cost_text(double cost);

// "{parent} › {title}" for a sub-agent's hit, else the title; an empty
// title stays empty.
std::string hit_row_title(const HitGroup& group);

// "{} 处" from two match positions on; empty below.
std::string hit_count_text(const HitGroup& group);

// The time a hit row shows: its first match's, or for a title-only hit the
// session's last update.
std::optional<std::int64_t> hit_time(const HitGroup& group);

}  // namespace lumivore::workbench
