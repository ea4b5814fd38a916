/*
 * Turns the store's per-source reading state into each quota row's status text, icon and tone, and
 * turns the tray snapshot plus the settings into the menu-bar preview's percentage pills and token
 * text. claude_state_number flattens ClaudeStatus::Kind into the 0–3 code that QuotaStates
 * carries, and quota_row_status switches on that code. menubar_pills filters the settings' quota
 * list and hands each remaining entry to menubar_preview_pill. Every function only reads its
 * arguments and returns a value, keeping no state between calls.
 */
#include "settings/quota_rows.h"


#include "analysis/numbers.h"
#include "format/numbers.h"
#include "format/time_labels.h"

namespace lumivore::settings_view {

// Maps each kind to the code that quota_row_status switches on; the trailing return 3 catches a
// kind value outside the four enumerators, so an unknown kind reads as failed.
int claude_state_number(const store::ClaudeStatus& status) {
  switch (status.kind) {
    case store::ClaudeStatus::Kind::Ok:
      return 0;
    case store::ClaudeStatus::Kind::NoLogin:
      return 1;
    case store::ClaudeStatus::Kind::Throttled:
      return 2;
    case store::ClaudeStatus::Kind::Failed:
      return 3;
  }
  return 3;
}

// Adds the age of the last good reading when there is one, so a failing source still tells how old
// its shown numbers are; the word with a reading gives "{word} · 读数来自 {relative time}". The result
// always uses the alert icon and the warning tone.
RowStatus quota_error_status(const std::string& word, std::optional<std::int64_t> previous_ms) {
  std::string text = previous_ms ? word + " · 读数来自 " + ui::format_relative_time(*previous_ms) : word;
  return {std::move(text), StatusIcon::TriangleAlert, StatusTone::Warning};
}

namespace {

RowStatus connected(std::int64_t at) {
  return {"已连接 · " + ui::format_relative_time(at), StatusIcon::CircleCheck, StatusTone::Success};
}

RowStatus reading() { return {"读取中…", StatusIcon::None, StatusTone::Muted}; }

}  // namespace

// The unread check comes first, so a switched-off source shows the muted not-read text whatever
// the states hold. Codex checks its snapshot time before its failure flag, so a reading hides a
// failure. Grok checks failure first, so the failure wins and only appends the reading's age.
// Every agent other than Codex and Claude falls through to the Grok branch.
RowStatus quota_row_status(Agent agent, bool read, const QuotaStates& s) {
  if (!read) return {"未读取", StatusIcon::None, StatusTone::Muted};
  if (agent == Agent::Codex) {
    if (s.codex_at) return connected(*s.codex_at);
    if (s.codex_failed) return {"读取失败", StatusIcon::TriangleAlert, StatusTone::Warning};
    return reading();
  }
  if (agent == Agent::Claude) {
    // State 0 without a reading yet shows the muted reading text; 1 and 2 each get their own word,
    // and every other value, 3 included, gets the failure word.
    switch (s.claude_state) {
      case 0:
        return s.claude_at ? connected(*s.claude_at) : reading();
      case 1:
        return quota_error_status("令牌已过期", s.claude_at);
      case 2:
        return quota_error_status("接口限流", s.claude_at);
      default:
        return quota_error_status("读取失败", s.claude_at);
    }
  }
  if (s.grok_failed) return quota_error_status("读取失败", s.grok_at);
  if (s.grok_at) return connected(*s.grok_at);
  return reading();
}

std::string short_name(Agent agent) {
  switch (agent) {
    case Agent::Claude:
      return "Claude";
    case Agent::Grok:
      return "Grok";
    default:
      return std::string(agent.display_name());
  }
}

std::string source_description(Agent agent) {
  if (agent == Agent::Claude) return "本机的登录信息 + Anthropic 用量接口";
  if (agent == Agent::Codex) return "日志 + ChatGPT 用量接口";
  return "Grok CLI 的登录信息 + xAI 账单接口";
}

std::optional<Pill> menubar_preview_pill(const std::optional<store::TrayStatus>& snapshot,
                                         const lumivore_core::settings::QuotaSource& entry) {
  // Entries whose agent id does not parse, and calls without a snapshot, give no pill.
  const auto agent = Agent::parse(entry.agent);
  if (!agent || !snapshot) return std::nullopt;
  const store::QuotaLeft* left = nullptr;
  if (*agent == Agent::Codex) left = &snapshot->codex;
  if (*agent == Agent::Claude) left = &snapshot->claude;
  if (*agent == Agent::Grok) left = &snapshot->grok;
  // left stays null for a parsed agent that has no slot in the snapshot; QuotaState::None means
  // the tray holds no value for that source.
  if (!left || left->state == store::QuotaState::None) return std::nullopt;
  // Danger tests the unrounded value: 19.6 is shown as "20%" but is below 20, so it is flagged,
  // while exactly 20.0 is not. A stale value is still shown, but dimmed.
  return Pill{*agent, lumivore_core::analysis::fixed(left->remaining, 0) + "%", left->remaining < 20,
              left->state == store::QuotaState::Stale};
}

std::vector<Pill> menubar_pills(const std::optional<store::TrayStatus>& snapshot,
                                const lumivore_core::settings::Settings& settings) {
  std::vector<Pill> out;
  for (const auto& entry : settings.quota) {
    // Both switches must be on; the output keeps the order of settings.quota.
    if (!entry.read || !entry.menubar) continue;
    if (auto pill = menubar_preview_pill(snapshot, entry)) out.push_back(std::move(*pill));
  }
  return out;
}

std::optional<std::string> menubar_tokens_text(const std::optional<store::TrayStatus>& snapshot,
                                               const lumivore_core::settings::Settings& settings) {
  // Off gives nullopt, which hides the token text; on but without a snapshot gives an empty
  // string, so the slot stays and shows nothing.
  if (!settings.menubar_tokens) return std::nullopt;
  if (!snapshot) return std::string();
  return ui::format_count_trimmed(snapshot->today_tokens);
}

}  // namespace lumivore::settings_view
