/*
 * Unit tests for the quota-row and menu-bar helpers. A table of agents and states is checked
 * against the expected RowStatus, then the Claude status numbering is checked, then the pill and
 * token-text rules for rounding, danger, dimming, filtering and a missing snapshot. Each expected
 * relative-time text is built with the same format_relative_time call the code uses, so the
 * results do not depend on the clock.
 */
#include "settings/quota_rows.h"

#include <gtest/gtest.h>

#include "format/time_labels.h"

namespace lumivore::settings_view {
namespace {

using lumivore_core::settings::QuotaSource;
using lumivore_core::settings::Settings;

// A fixed epoch-millisecond time used as every earlier reading; only its formatted relative text
// is ever compared.
constexpr std::int64_t kEarlier = 1'700'000'000'000;

TEST(QuotaRowStatus, ByAgentAndState) {
  const std::string ago = ui::format_relative_time(kEarlier);
  struct Case {
    Agent agent;
    bool read;
    QuotaStates states;
    RowStatus status;
  };
  // Covers the unread row winning over a reading or a failure, each Codex outcome, Claude with and
  // without a reading for states 0 to 3, and Grok's failure taking precedence while still naming
  // the reading's age.
  const Case cases[] = {
      {Agent::Codex, false, {.codex_at = kEarlier}, {"未读取", StatusIcon::None, StatusTone::Muted}},
      {Agent::Codex, true, {.codex_at = kEarlier}, {"已连接 · " + ago, StatusIcon::CircleCheck, StatusTone::Success}},
      {Agent::Codex, true, {.codex_failed = true}, {"读取失败", StatusIcon::TriangleAlert, StatusTone::Warning}},
      {Agent::Codex, true, {}, {"读取中…", StatusIcon::None, StatusTone::Muted}},
      {Agent::Claude, true, {.claude_at = kEarlier}, {"已连接 · " + ago, StatusIcon::CircleCheck, StatusTone::Success}},
      {Agent::Claude, true, {}, {"读取中…", StatusIcon::None, StatusTone::Muted}},
      {Agent::Claude, true, {.claude_at = kEarlier, .claude_state = 1},
       {"令牌已过期 · 读数来自 " + ago, StatusIcon::TriangleAlert, StatusTone::Warning}},
      {Agent::Claude, true, {.claude_state = 1}, {"令牌已过期", StatusIcon::TriangleAlert, StatusTone::Warning}},
      {Agent::Claude, true, {.claude_state = 2}, {"接口限流", StatusIcon::TriangleAlert, StatusTone::Warning}},
      {Agent::Claude, true, {.claude_state = 3}, {"读取失败", StatusIcon::TriangleAlert, StatusTone::Warning}},
      {Agent::Grok, true, {.grok_at = kEarlier}, {"已连接 · " + ago, StatusIcon::CircleCheck, StatusTone::Success}},
      {Agent::Grok, true, {.grok_at = kEarlier, .grok_failed = true},
       {"读取失败 · 读数来自 " + ago, StatusIcon::TriangleAlert, StatusTone::Warning}},
      {Agent::Grok, true, {}, {"读取中…", StatusIcon::None, StatusTone::Muted}},
      {Agent::Grok, false, {.grok_failed = true}, {"未读取", StatusIcon::None, StatusTone::Muted}},
  };
  for (const Case& c : cases) {
    // The expected text is streamed on failure so the broken case can be told apart.
    EXPECT_EQ(quota_row_status(c.agent, c.read, c.states), c.status) << c.status.text;
  }
}

TEST(ClaudeStateNumber, FollowsTheStoredKind) {
  EXPECT_EQ(claude_state_number(store::ClaudeStatus::ok()), 0);
  EXPECT_EQ(claude_state_number(store::ClaudeStatus::no_login()), 1);
  // throttled takes an argument that the numbering ignores.
  EXPECT_EQ(claude_state_number(store::ClaudeStatus::throttled("x")), 2);
  EXPECT_EQ(claude_state_number(store::ClaudeStatus::failed()), 3);
}

TEST(MenubarPills, RoundedTextDangerByTheUnroundedValueAndDimmedWhenStale) {
  store::TrayStatus status;
  // 19.6 shows as 20% yet is in danger because the comparison uses the raw value; a stale 20.0 is
  // dimmed but not in danger. A None slot, an unknown id and a missing snapshot each give no pill.
  status.codex = {19.6, store::QuotaState::Current};
  status.claude = {20.0, store::QuotaState::Stale};
  status.grok = {50, store::QuotaState::None};
  const std::optional<store::TrayStatus> snapshot = status;
  EXPECT_EQ(menubar_preview_pill(snapshot, {"codex", true, true}), (Pill{Agent::Codex, "20%", true, false}));
  EXPECT_EQ(menubar_preview_pill(snapshot, {"claude", true, true}), (Pill{Agent::Claude, "20%", false, true}));
  EXPECT_FALSE(menubar_preview_pill(snapshot, {"grok", true, true}));
  EXPECT_FALSE(menubar_preview_pill(snapshot, {"pi", true, true}));
  EXPECT_FALSE(menubar_preview_pill(std::nullopt, {"codex", true, true}));
}

TEST(MenubarPills, OnlyEntriesReadAndShownInListOrder) {
  store::TrayStatus status;
  status.codex = {80, store::QuotaState::Current};
  status.claude = {70, store::QuotaState::Current};
  status.grok = {60, store::QuotaState::Current};
  Settings s;
  // Only grok has both switches on: codex is unread, claude is off the menu bar and bogus does not
  // parse, so exactly one pill comes out.
  s.quota = {{"grok", true, true}, {"codex", false, true}, {"claude", true, false}, {"bogus", true, true}};
  const auto pills = menubar_pills(status, s);
  ASSERT_EQ(pills.size(), 1u);
  EXPECT_EQ(pills[0].agent, Agent::Grok);
}

TEST(MenubarTokens, TrimmedWhenOnEmptyWithoutASnapshotAbsentWhenOff) {
  store::TrayStatus status;
  status.today_tokens = 12'000;
  Settings s;
  s.menubar_tokens = true;
  // 12,000 tokens render trimmed as "1.2万" through format_count_trimmed.
  EXPECT_EQ(menubar_tokens_text(status, s), "1.2万");
  EXPECT_EQ(menubar_tokens_text(std::nullopt, s), "");
  s.menubar_tokens = false;
  EXPECT_FALSE(menubar_tokens_text(status, s));
}

}  // namespace
}  // namespace lumivore::settings_view
