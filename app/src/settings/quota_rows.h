// The quota and menu-bar rows' texts: the reading status of each source,
// the menu-bar pills of the preview, and the short names and descriptions.
// Plain functions of the settings, the snapshot and the store's states.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/agent.h"
#include "model/settings.h"
#include "store/shared.h"
#include "store/tray_status.h"

namespace lumivore::settings_view {

using lumivore_core::model::Agent;

enum class StatusTone : std::uint8_t { Muted, Success, Warning };
enum class StatusIcon : std::uint8_t { None, CircleCheck, TriangleAlert };

struct RowStatus {
  std::string text;
  StatusIcon icon = StatusIcon::None;
  StatusTone tone = StatusTone::Muted;

  friend bool operator==(const RowStatus&, const RowStatus&) = default;
};

// What the store knows of the three sources when the rows are drawn.
struct QuotaStates {
  std::optional<std::int64_t> codex_at{};  // from the snapshot
  bool codex_failed = false;
  std::optional<std::int64_t> claude_at{};  // the latest reading
  int claude_state = 0;                     // 0 fine, 1 token expired, 2 rate limited, 3+ failed
  std::optional<std::int64_t> grok_at{};
  bool grok_failed = false;
};

// The Claude status as the rows number it.
int claude_state_number(const store::ClaudeStatus& status);

// "{word} · 读数来自 {time}" with an earlier reading, else the word.
RowStatus quota_error_status(const std::string& word, std::optional<std::int64_t> previous_ms);
RowStatus quota_row_status(Agent agent, bool read, const QuotaStates& states);

// "Claude", "Codex", ..., "Grok".
std::string short_name(Agent agent);
std::string source_description(Agent agent);

struct Pill {
  Agent agent;
  std::string text;  // "{:.0}%"
  bool danger = false;
  bool dimmed = false;

  friend bool operator==(const Pill&, const Pill&) = default;
};

// None for agents other than Claude, Codex and Grok, without a snapshot or
// a value.
std::optional<Pill> menubar_preview_pill(const std::optional<store::TrayStatus>& snapshot,
                                         const lumivore_core::settings::QuotaSource& entry);
// The pills of the entries with both `read` and `menubar`, in list order.
std::vector<Pill> menubar_pills(const std::optional<store::TrayStatus>& snapshot,
                                const lumivore_core::settings::Settings& settings);
// Today's tokens trimmed when the switch is on; empty without a snapshot.
std::optional<std::string> menubar_tokens_text(const std::optional<store::TrayStatus>& snapshot,
                                               const lumivore_core::settings::Settings& settings);

}  // namespace lumivore::settings_view
