/*
 * Builds the settings page's composed strings from archive sizes, sync state, the AI choice, the
 * agents found on PATH and the last AI test. command_name is the rule behind path_warning: agents
 * are compared by the command they run, not by id. So one found agent that runs through pi
 * satisfies any other choice that also runs through pi. Every function returns a new string from
 * its arguments.
 */
#include "settings/settings_texts.h"

#include <algorithm>

#include "analysis/numbers.h"
#include "engine/engine.h"
#include "format/numbers.h"
#include "format/time_labels.h"
#include "settings/data_sources.h"

namespace lumivore::settings_view {

using lumivore_core::model::Agent;

std::string archive_size_line(const std::optional<lumivore_core::archive::ArchiveSize>& size) {
  if (!size) return "尚未建立";
  // Byte counts are clamped at zero before the unsigned cast, so a negative size shows as 0
  // instead of wrapping to a huge number.
  return ui::format_thousands(size->files) + " 个日志 · 原始 " +
         byte_size_text(static_cast<std::uint64_t>(std::max<std::int64_t>(size->logged_bytes, 0))) + " → 存档 " +
         byte_size_text(static_cast<std::uint64_t>(std::max<std::int64_t>(size->stored_bytes, 0)));
}

std::string archive_sync_line(bool running, std::int64_t last_sync_ms,
                              const std::optional<lumivore_core::archive::ArchiveSize>& size) {
  std::string line;
  if (running) {
    line = "正在同步…";
  } else if (last_sync_ms < 1) {
    line = "启动后索引完成即开始同步";
  } else {
    line = "上次同步 " + ui::format_relative_time(last_sync_ms) + "，每 5 分钟自动同步";
  }
  // The gone-files note is appended only when at least one original log has been deleted, and it
  // can follow any of the three lines.
  if (size && size->gone >= 1) {
    line += " · 其中 " + ui::format_thousands(size->gone) + " 个原始日志已被删除，只在存档里";
  }
  return line;
}

// Five agents answer through their own command; every other one through pi.
std::string command_name(Agent agent) {
  switch (agent) {
    case Agent::Claude: return "claude";
    case Agent::Codex: return "codex";
    case Agent::Kimi: return "kimi";
    case Agent::OpenCode: return "opencode";
    case Agent::Grok: return "grok";
    default: return "pi";
  }
}

std::optional<std::string> path_warning(const std::optional<lumivore_core::settings::AiChoice>& choice,
                                        const std::optional<std::vector<std::string>>& found_agents) {
  // nullopt found_agents means the lookup has not finished, so no warning yet; an empty list makes
  // every parsed choice warn.
  if (!choice || !found_agents) return std::nullopt;
  const auto agent = Agent::parse(choice->agent);
  // A choice whose agent id does not parse never warns.
  if (!agent) return std::nullopt;
  const std::string command = command_name(*agent);
  for (const std::string& id : *found_agents) {
    const auto found = Agent::parse(id);
    // The match is by command, so a found pi covers a cursor choice, because both run as pi.
    if (found && command_name(*found) == command) return std::nullopt;
  }
  return "找不到 " + command + "：它不在登录 shell 的 PATH 里";
}

std::string agent_name_of(const std::string& id) {
  const auto agent = Agent::parse(id);
  return agent ? std::string(agent->display_name()) : id;
}

std::string ai_model_note(const std::optional<lumivore_core::settings::AiChoice>& choice) {
  const auto agent = choice ? Agent::parse(choice->agent) : std::nullopt;
  const std::string name = agent ? std::string(agent->display_name()) : "这个 agent";
  return "你最近 30 天在 " + name + " 里用过的模型；也可以手填";
}

std::string last_test_line(const lumivore_core::settings::AiTest& test,
                           const std::optional<lumivore_core::settings::AiChoice>& ai,
                           std::span<const std::int64_t> recent_inputs) {
  std::string remark;
  if (ai) {
    const auto agent = Agent::parse(ai->agent);
    // Every parsed agent except Agent::Pi gets the system-prompt remark; no choice, or an id that
    // does not parse, leaves the remark empty.
    if (agent && *agent != Agent::Pi) remark = "（" + std::string(agent->display_name()) + " 会带上自己的系统提示词）";
  }
  // The tests show report_estimate turning a 1200-token test into 2400 with no samples, and into
  // 3200 with samples 1000 and 3000; the seconds are printed with one decimal, so 3.24 becomes
  // 3.2.
  const std::int64_t estimate = lumivore_core::engine::report_estimate(test.tokens, recent_inputs);
  return "上次：" + ui::format_relative_time(test.at) + " · " + lumivore_core::analysis::fixed(test.secs, 1) + " 秒 · " +
         ui::format_count_approx(test.tokens) + " token" + remark + " · 每份日报约 " + ui::format_count_approx(estimate) +
         " token";
}

}  // namespace lumivore::settings_view
