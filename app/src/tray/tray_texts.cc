/*
 * Builds the tray's texts from live rows, quota readings and settings: session menu lines and
 * their header, quota pills and the title line, the tooltip, and the sprite's swim speed. A row
 * counts as running by is_active alone, which every row-reading function here uses, so kActiveMs
 * sets the boundary for marks, counts, tooltip lines and latest_activity alike.
 */
#include "tray/tray_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "format/numbers.h"
#include "format/time_labels.h"

namespace lumivore::tray {

using lumivore_core::model::Agent;

std::string_view short_name(Agent agent) {
  // Indexed by ordinal, so the names must follow Agent's ordinal order.
  static constexpr std::array<std::string_view, Agent::kCount> kNames = {
      "Claude", "Codex", "Cursor", "Kimi", "OpenCode", "OMP", "Pi", "PopAgent", "Grok", "DSH", "CodeBuddy", "WorkBuddy",
  };
  return kNames[agent.ordinal()];
}

// A last activity in the future gives a negative gap and counts as running; a gap of exactly
// 120,000 ms does not.
bool is_active(std::int64_t last_active_ms, std::int64_t now_ms) { return now_ms - last_active_ms < kActiveMs; }

std::vector<SessionLine> tray_running_session_lines(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms) {
  std::vector<SessionLine> lines;
  // Only the first twelve rows, in the order given; later rows appear only in session_header's
  // count.
  const std::size_t n = std::min(rows.size(), kMaxSessionLines);
  lines.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& row = rows[i];
    const bool active = is_active(row.last_active, now_ms);
    std::string text = (active ? "● " : "○ ") + std::string(short_name(row.agent)) + " · " + row.label;
    if (!active) text += "（已停止）";
    lines.push_back({std::move(text), row.session_key});
  }
  return lines;
}

std::string session_header(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms) {
  // Counts every row, so fifteen running rows read 15 while only twelve get menu lines.
  const auto active = std::ranges::count_if(rows, [&](const auto& row) { return is_active(row.last_active, now_ms); });
  return "最近 30 分钟 · " + std::to_string(active) + " 个运行中";
}

std::vector<QuotaPill> menubar_quota_pills(const std::vector<lumivore_core::settings::QuotaSource>& sources,
                                           const store::TrayStatus& status) {
  std::vector<QuotaPill> pills;
  for (const auto& source : sources) {
    // Skipped: sources not both read and shown, unknown ids, agents other than Codex, Claude and
    // Grok, and readings in state None. Stale readings stay, and a source listed twice gives two
    // pills.
    if (!source.read || !source.menubar) continue;
    const auto agent = Agent::parse(source.agent);
    if (!agent) continue;
    const store::QuotaLeft* left = nullptr;
    switch (*agent) {
      case Agent::Codex: left = &status.codex; break;
      case Agent::Claude: left = &status.claude; break;
      case Agent::Grok: left = &status.grok; break;
      default: break;
    }
    if (left == nullptr || left->state == store::QuotaState::None) continue;
    pills.push_back({*agent, left->remaining, left->state});
  }
  return pills;
}

std::string pill_percent(double remaining) {
  // nearbyint under the default rounding mode takes halves to even.
  return std::to_string(static_cast<long long>(std::nearbyint(remaining))) + "%";
}

std::string title_line(std::string_view tokens, const std::vector<QuotaPill>& pills) {
  std::string line(tokens);
  for (const auto& pill : pills) {
    // The two spaces go only between parts, so an empty token text leaves no leading gap.
    if (!line.empty()) line += "  ";
    line += std::string(short_name(pill.agent)) + " " + pill_percent(pill.remaining);
  }
  return line;
}

std::string title_tokens(const lumivore_core::settings::Settings& settings, const store::TrayStatus& status) {
  return settings.menubar_tokens ? ui::format_count_trimmed(status.today_tokens) : std::string();
}

std::string tooltip_body(const store::TrayStatus& status, std::int64_t now_ms) {
  std::string text = "今日 token " + ui::format_count(status.today_tokens) + " · API 等价 " + ui::format_usd(status.today_cost);
  if (status.rows.empty()) return text + "\n最近 30 分钟没有 agent 在工作";
  // One line per row with no twelve-row cap; inactive rows carry the relative time of their last
  // activity, which is worked out without now_ms.
  for (const auto& row : status.rows) {
    const bool active = is_active(row.last_active, now_ms);
    text += (active ? "\n● " : "\n○ ") + std::string(short_name(row.agent)) + " · " + row.label + "  " +
            (active ? std::string("运行中") : "已停止 " + ui::format_relative_time(row.last_active));
  }
  return text;
}

std::string tooltip(std::string_view title, std::string_view body) {
  if (title.empty()) return std::string(body);
  return std::string(title) + "\n" + std::string(body);
}

double swim_speed(std::int64_t recent_tokens) {
  // A third of the token count is the rate the limits are compared against.
  const double rate = static_cast<double>(recent_tokens) / 3.0;
  if (rate <= 1'000'000.0) return 1.0;
  // Example: 9,000,000 tokens give a rate of 3,000,000, log(3)/log(6) ≈ 0.613 and a speed of about
  // 2.23; 18,000,000 reaches the cap of 3.
  return 1.0 + 2.0 * std::min(1.0, std::log(rate / 1'000'000.0) / std::log(6.0));
}

std::int64_t latest_activity(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms) {
  std::int64_t latest = 0;
  for (const auto& row : rows)
    if (is_active(row.last_active, now_ms)) latest = std::max(latest, row.last_active);
  return latest;
}

}  // namespace lumivore::tray
