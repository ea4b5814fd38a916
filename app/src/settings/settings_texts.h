// The settings page's composed texts: the archive's size and sync lines,
// the AI test line and the PATH warning. Plain functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/agent.h"
#include "model/settings.h"

namespace lumivore::settings_view {

// "{} 个日志 · 原始 {} → 存档 {}", or "尚未建立".
std::string archive_size_line(const std::optional<lumivore_core::archive::ArchiveSize>& size);
// Running, never synced, or the last sync; with the gone files appended.
std::string archive_sync_line(bool running, std::int64_t last_sync_ms,
                              const std::optional<lumivore_core::archive::ArchiveSize>& size);

// The command the agent's tool runs as; Cursor and PopAgent go through pi.
std::string command_name(lumivore_core::model::Agent agent);
// "找不到 {}：它不在登录 shell 的 PATH 里" when the choice's agent is not
// among the found ones; nothing while they load.
std::optional<std::string> path_warning(const std::optional<lumivore_core::settings::AiChoice>& choice,
                                        const std::optional<std::vector<std::string>>& found_agents);

// "上次：{} · {:.1} 秒 · {} token{} · 每份日报约 {} token".
std::string last_test_line(const lumivore_core::settings::AiTest& test,
                           const std::optional<lumivore_core::settings::AiChoice>& ai,
                           std::span<const std::int64_t> recent_inputs);

// The display name of an agent id, the id itself when it names none.
std::string agent_name_of(const std::string& id);

// "你最近 30 天在 {} 里用过的模型；也可以手填", with the choice's agent, or
// "这个 agent" without one that parses.
std::string ai_model_note(const std::optional<lumivore_core::settings::AiChoice>& choice);

}  // namespace lumivore::settings_view
