// What the status item says: its title line, tooltip, running-session menu
// lines and the sprite's speed, all worked out from one `TrayStatus`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/agent.h"
#include "model/settings.h"
#include "store/live_rows.h"
#include "store/tray_status.h"

namespace lumivore::tray {

// A row whose last activity is this recent (or in the future) is running.
inline constexpr std::int64_t kActiveMs = 120'000;
inline constexpr std::size_t kMaxSessionLines = 12;

inline constexpr char kTitleWaiting[] = "…";
inline constexpr char kTooltipWaiting[] = "今日 token 消耗";

std::string_view short_name(lumivore_core::model::Agent agent);

bool is_active(std::int64_t last_active_ms, std::int64_t now_ms);

struct SessionLine {
  std::string text;
  std::string session_key;

  friend bool operator==(const SessionLine&, const SessionLine&) = default;
};

// The first twelve live rows as menu lines.
std::vector<SessionLine> tray_running_session_lines(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms);
// "最近 30 分钟 · {} 个运行中", counting every active row.
std::string session_header(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms);

struct QuotaPill {
  lumivore_core::model::Agent agent;
  double remaining = 0;  // percent
  store::QuotaState state = store::QuotaState::Current;

  friend bool operator==(const QuotaPill&, const QuotaPill&) = default;
};

// In the settings' order: sources both read and shown in the menu bar, of
// Codex, Claude or Grok, that have a value.
std::vector<QuotaPill> menubar_quota_pills(const std::vector<lumivore_core::settings::QuotaSource>& sources,
                                           const store::TrayStatus& status);

// "12%": no decimals, exact halves to even.
std::string pill_percent(double remaining);

// The title in plain text: the token text, then "{short name} {percent}%"
// per pill, two spaces between parts.
std::string title_line(std::string_view tokens, const std::vector<QuotaPill>& pills);
// Today's tokens when the settings show them, else empty.
std::string title_tokens(const lumivore_core::settings::Settings& settings, const store::TrayStatus& status);

// The tooltip's figures and one line per live row.
std::string tooltip_body(const store::TrayStatus& status, std::int64_t now_ms);
// The title (when there is one) as the first line, then the body.
std::string tooltip(std::string_view title, std::string_view body);

// 1 up to a million tokens a minute, rising to 3 at six million.
double swim_speed(std::int64_t recent_tokens);

// The newest last activity among the active rows; 0 when none is active.
std::int64_t latest_activity(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms);

}  // namespace lumivore::tray
